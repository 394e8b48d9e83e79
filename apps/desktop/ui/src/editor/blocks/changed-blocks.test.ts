// @vitest-environment jsdom
import { RangeSet, type EditorState } from "@codemirror/state";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";
import { refreshBlocks, renderingOf } from "./field";
import type { Rendering } from "./rendering";

const BODY = String.raw`\section{Waves}\label{sec:waves}
The shelf answers the \emph{tide} with $a = F / k$, as Section~\ref{sec:waves} shows.

\begin{itemize}
  \item A first point.
  \item A second one, with
  \begin{enumerate}
    \item a nested item;
    \item another.
  \end{enumerate}
\end{itemize}

\begin{equation}\label{eq:one}
  \eta = a \cos \omega t
\end{equation}

\begin{theorem}[Bound]
  The amplitude stays below $F$.
\end{theorem}
\begin{proof}
  Obvious.
\end{proof}

% a remark
% on three
% lines

\subsection{Friction}
\begin{figure}
  \centering
  \includegraphics[width=0.5\linewidth]{tide.png}
  \caption{The tide.}
  \label{fig:tide}
\end{figure}
\begin{align}
  x &= y \\
  z &= w
\end{align}
The end.
`;
const PAPER = `\\documentclass{article}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n\\begin{document}\n${BODY}\\end{document}\n`;

/** What an edit may type: prose, markup that opens and closes blocks, and line breaks. */
const PIECES = [
  "w",
  " ",
  "\n",
  "\n\n",
  "$",
  "{",
  "}",
  "\\",
  "%",
  "\\item ",
  "\\begin{equation}\nq\n\\end{equation}\n",
  "\\end{itemize}",
  "\\begin{itemize}\n\\item z\n",
  "\\section{New}",
  "\\label{x}",
  "\\caption{C}",
  "\\[ b \\]",
];

/** A small repeatable generator, so that a failure can be replayed. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

function summary(rendering: Rendering) {
  const order = (a: { from: number; to: number }, b: { from: number; to: number }) =>
    a.from - b.from || a.to - b.to;
  return {
    blocks: rendering.blocks,
    drawn: rendering.drawn,
    hidden: rendering.hidden.map(({ from, to, kind, block }) => ({ from, to, kind, block })),
    verbatim: rendering.verbatim,
    unindented: rendering.unindented,
    watches: rendering.watches.toSorted(order),
  };
}

function decorationsOf(rendering: Rendering): string[][] {
  return [rendering.decorations, rendering.inLines].map((set) => {
    const all: string[] = [];
    for (const cursor = set.iter(); cursor.value; cursor.next()) {
      const { spec } = cursor.value;
      all.push(
        `${cursor.from}-${cursor.to} ${JSON.stringify(spec.attributes ?? spec.class ?? "")}`,
      );
    }
    return all;
  });
}

/** The rendering that drawing the whole document anew gives for `state`. */
function fresh(state: EditorState): Rendering {
  return renderingOf(state.update({ effects: refreshBlocks.of(null) }).state);
}

describe.each(["blocks", "visual"] as const)("the blocks drawn in %s mode", (mode) => {
  it("after random edits are those drawn afresh", async () => {
    await loadTypesetter();
    const { editor } = await openEditor({ "main.tex": PAPER }, mode);
    const { view } = editor;
    const next = random(27);
    for (let edit = 0; edit < 150; edit++) {
      const { length } = view.state.doc;
      const from = Math.floor(next() * length);
      const to = next() < 0.3 ? Math.min(length, from + Math.floor(next() * 12)) : from;
      const insert = next() < 0.2 ? "" : PIECES[Math.floor(next() * PIECES.length)];
      view.dispatch({
        changes: { from, to, insert },
        selection: { anchor: from + insert.length },
        userEvent: insert ? "input.type" : "delete.backward",
      });
      const kept = renderingOf(view.state);
      const made = fresh(view.state);
      const replay = `edit ${edit}: ${JSON.stringify({ from, to, insert })}`;
      expect(summary(kept), replay).toEqual(summary(made));
      expect(decorationsOf(kept), replay).toEqual(decorationsOf(made));
      expect(RangeSet.eq([kept.decorations], [made.decorations]), replay).toBe(true);
      expect(RangeSet.eq([kept.inLines], [made.inLines]), replay).toBe(true);
    }
  });
});
