import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import type { Tree } from "@lezer/common";
import { classHighlighter, highlightTree, tagHighlighter, tags } from "@lezer/highlight";
import { describe, expect, it } from "vitest";
import { latexLanguage } from "./language";
import { highlightStretch } from "./viewport-highlighting";

const SECTION = String.raw`\section{Tides}\label{sec:N}
The shelf sea answers the \emph{ocean tide} with $a = F / k$, as Section~\ref{sec:N} shows. % checked
\begin{equation}
  \eta(t) = a \cos(\omega t)
\end{equation}
\begin{lstlisting}[language=Python]
def tide(t): return 2 * t  # a comment
\end{lstlisting}
Text with {\bf a group} and \verb|x| at the end.

`;

const doc = `\\documentclass{article}\n\\begin{document}\n${SECTION.repeat(400)}\\end{document}\n`;

function parsed(): { state: EditorState; tree: Tree } {
  const state = EditorState.create({ doc, extensions: latexLanguage() });
  const tree = ensureSyntaxTree(state, doc.length, 20_000);
  if (!tree) throw new Error("The text wasn't parsed.");
  return { state, tree };
}

/** The class of each character, with the runs split as they may be. */
type Styled = Map<number, string>;

describe("syntax colours over part of the text", () => {
  const { tree } = parsed();
  const latexTop = tree.type;
  // One highlighter for the document's own language and one for what is nested in it, as the
  // editor's theme has them.
  const highlighters = [
    tagHighlighter([{ tag: tags.comment, class: "latex-comment" }], {
      scope: (top) => top === latexTop,
    }),
    tagHighlighter([{ tag: tags.comment, class: "listing-comment" }], {
      scope: (top) => top !== latexTop,
    }),
    classHighlighter,
  ];

  const collect = (styled: Styled) => (start: number, end: number, style: string) => {
    for (let at = start; at < end; at++) styled.set(at, style);
  };

  function whole(from: number, to: number): Styled {
    const styled: Styled = new Map();
    highlightTree(tree, highlighters, collect(styled), from, to);
    return styled;
  }

  function stretch(from: number, to: number): Styled {
    const styled: Styled = new Map();
    highlightStretch(tree, highlighters, from, to, collect(styled));
    return styled;
  }

  const middle = doc.indexOf("\\section", doc.length / 2);
  const cases: [string, number, number][] = [
    ["the start", 0, 400],
    ["a stretch in the middle", middle, middle + 900],
    ["a stretch that starts and ends inside words", middle + 7, middle + 613],
    ["the end", doc.length - 700, doc.length],
    ["an empty stretch", middle + 40, middle + 40],
  ];
  it.each(cases)("gives %s the classes that the whole tree gives it", (_name, from, to) => {
    const expected = whole(from, to);
    if (to > from) expect(new Set(expected.values()).size).toBeGreaterThan(2);
    expect(stretch(from, to)).toEqual(expected);
  });

  it("keeps a nested listing's own colours apart from the document's", () => {
    const listing = doc.indexOf("def tide", middle);
    const styles = [...stretch(listing, listing + 60).values()];
    expect(styles.join(" ")).not.toContain("latex-comment");
  });
});
