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

describe("walking the visual items again after keys typed into a long document", () => {
  it("gives a whole walk's items after markup keys, plain words and a pause, in turn", () => {
    let state = stateOf(TEXT);
    const first = state.field(visualItems).walked;
    let at = TEXT.indexOf("answers", TEXT.length / 2);
    for (const key of [..."so \\emph{x} and ", "\\footnote{y}", ..."more words", "}", "\n\n"]) {
      state = state.update({
        changes: { from: at, insert: key },
        selection: { anchor: at + key.length },
      }).state;
      at += key.length;
      expect(itemsOf(state)).toEqual(walkDocument(state));
    }
    state = state.update({ effects: rereadItems.of(null) }).state;
    expect(state.field(visualItems).mapped).toBe(false);
    expect(itemsOf(state)).toEqual(walkDocument(state));
    // The walk was taken up each time: the first paragraphs' items are the first walk's own.
    expect(state.field(visualItems).walked.made[0]).toBe(first.made[0]);
  });
});
