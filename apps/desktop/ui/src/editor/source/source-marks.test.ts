import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { expect, test } from "vitest";
import { latexLanguage } from "./language";
import { sourceMarks } from "./source-marks";

const tex = String.raw;

/** Each mark as its class and the text it covers, in document order. */
function marked(doc: string, from = 0, to = doc.length): string[] {
  const state = EditorState.create({ doc, extensions: [latexLanguage()] });
  ensureSyntaxTree(state, doc.length, 10_000);
  return sourceMarks(state, from, to)
    .sort((a, b) => a.from - b.from)
    .map(({ from, to, value }) => `${value.spec.class}:${doc.slice(from, to)}`);
}

test.each([
  [
    "heading titles",
    tex`\section*[Short]{Long title} \subsection{B}`,
    ["cm-heading:Long title", "cm-heading:B"],
  ],
  [
    "heading titles with braces inside, over lines, or with a comment holding a brace",
    "\\section{The {\\TeX} book}\n\\subsection{Results % note }\nand more}\n\\section{A\nB}",
    ["cm-heading:The {\\TeX} book", "cm-heading:Results % note }\nand more", "cm-heading:A\nB"],
  ],
  ["a heading title across a paragraph break is left alone", "\\section{A\n\nB}", []],
  [
    "emphasis and bold",
    tex`a \emph{x} \textit{y} \textbf{z}`,
    ["cm-emph:x", "cm-emph:y", "cm-strong:z"],
  ],
  ["an argument with braces or over two lines is left alone", "\\textbf{a {b}} \\emph{a\nb}", []],
  [
    "not in a comment or verbatim",
    "% \\textbf{a}\n\\verb|\\emph{b}|\n\\begin{verbatim}\n\\section{c}\n\\end{verbatim}",
    [],
  ],
  [
    "the body of a display environment",
    tex`\begin{align*}a &= b\end{align*}`,
    ["cm-mathEnvironment:a &= b"],
  ],
  [
    "pseudocode keywords only inside algorithmic",
    tex`\State x \begin{algorithmic}\If{$a$} \State y \EndIf\end{algorithmic}`,
    ["cm-algorithmKeyword:\\If", "cm-algorithmKeyword:\\State", "cm-algorithmKeyword:\\EndIf"],
  ],
])("%s", (_, doc, expected) => {
  expect(marked(doc)).toEqual(expected);
});

test("an environment that began above the view is marked from the view's start", () => {
  const doc = "\\begin{equation}\n  a = b\n  c\n\\end{equation}\n";
  expect(marked(doc, doc.indexOf("c"), doc.length)).toEqual(["cm-mathEnvironment:c\n"]);
});
