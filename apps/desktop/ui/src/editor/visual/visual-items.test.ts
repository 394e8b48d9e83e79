import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { latexLanguage } from "../source/language";
import { itemsOf, rereadItems, visualItems } from "./visual-items";
import { walkDocument } from "./walk-document";

const tex = String.raw;

const PARAGRAPH = tex`\section{Tides}
The shelf sea\footnote{A note.} answers the \emph{ocean tide} with $a = F / k$,
as \cite{munk} shows. % to be checked

{\bf Strong words} and more.

`;

const TEXT = `\\documentclass{article}\n\\begin{document}\n${PARAGRAPH.repeat(40)}\\end{document}\n`;

const stateOf = (doc: string) =>
  EditorState.create({ doc, extensions: [latexLanguage(), visualItems] });

/** The state once the parse has reached the end, as it does in the background in an editor. */
function parsed(state: EditorState): EditorState {
  ensureSyntaxTree(state, state.doc.length, 10_000);
  return state.update({}).state;
}

describe("walking the visual items again after keys typed into a long document", () => {
  it("gives a whole walk's items after markup keys, plain words and a pause, in turn", () => {
    let state = parsed(stateOf(TEXT));
    let at = TEXT.indexOf("answers", TEXT.length / 2);
    for (const key of [..."so \\emph{x} and ", "\\footnote{y}", ..."more words", "}", "\n\n"]) {
      const change = { changes: { from: at, insert: key }, selection: { anchor: at + key.length } };
      state = parsed(state.update(change).state);
      at += key.length;
      expect(itemsOf(state)).toEqual(walkDocument(state));
    }
    state = state.update({ effects: rereadItems.of(null) }).state;
    expect(state.field(visualItems).mapped).toBe(false);
    expect(itemsOf(state)).toEqual(walkDocument(state));
  });
});
