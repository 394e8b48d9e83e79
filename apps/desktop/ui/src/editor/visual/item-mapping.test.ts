import { EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { latexLanguage } from "../source/language";
import { itemsOf, itemsWithin, visualItems } from "./visual-items";
import { walkDocument } from "./walk-document";

const TEXT = String.raw`\section{Tides} The \emph{ocean tide} has $a = F$ as in \cite[p.~2]{munk}. % aside
{\bf Strong words} and \textbf{more}\footnote{A note} end~here.
`;

const stateOf = (doc: string) =>
  EditorState.create({ doc, extensions: [latexLanguage(), visualItems] });

describe("moving the visual items through a change", () => {
  it.each([
    ["a word inside a styled text", "ocean", 0, "deep "],
    ["a word in plain text", "has", 0, "now "],
    ["a word inside a group of a declaration", "words", 0, "big "],
    ["a word inside a footnote", "note", 0, "short "],
    ["a removed word", "ocean ", 6, ""],
    ["a letter after a command", "{ocean", 0, "x"],
    ["a letter typed into a command name", "mph{", 1, "e"],
    ["a dollar", "has", 0, "$"],
    ["a brace", "more", 0, "}"],
    ["a line break", "end", 0, "\n"],
    ["a letter inside a formula", "F$", 0, "G"],
    ["a letter inside a citation key", "unk", 0, "m"],
    ["a tilde", "here", 0, "~"],
    ["a word at the end of a comment", "\n", 0, " more"],
  ])("after %s they are those of a new walk", (_, needle, length, insert) => {
    const state = stateOf(TEXT);
    const from = TEXT.indexOf(needle);
    const after = state.update({ changes: { from, to: from + length, insert } }).state;
    expect(itemsOf(after)).toEqual(walkDocument(after));
  });

  it("after several edits in turn, at either end and inside, they and those of any stretch are a new walk's", () => {
    let state = stateOf(TEXT);
    for (const [needle, length, insert] of [
      ["has", 0, "now "],
      ["Tides", 0, "Deep "],
      ["ocean", 2, ""],
      ["here", 0, "over "],
      ["Strong", 3, "ng"],
      ["end", 0, "at the "],
    ] as const) {
      const from = state.doc.toString().indexOf(needle);
      state = state.update({ changes: { from, to: from + length, insert } }).state;
      expect(state.field(visualItems).mapped).toBe(true);
    }
    const walked = walkDocument(state);
    expect(itemsOf(state)).toEqual(walked);
    const length = state.doc.length;
    for (const [from, to] of [
      [0, 0],
      [30, 60],
      [70, 71],
      [length - 20, length],
    ])
      expect(itemsWithin(state, from, to)).toEqual(
        walked.filter((item) => item.to >= from && item.from <= to),
      );
  });

  it("reach a stretch from a group that starts far before it", () => {
    const text = `${TEXT}{\\em ${"many words ".repeat(400)}} and $x$.\n`;
    let state = stateOf(text);
    const middle = text.indexOf("many words", 3000);
    state = state.update({ changes: { from: middle, insert: "so " } }).state;
    const walked = walkDocument(state);
    const group = walked.find((item) => item.to - item.from > 4000);
    expect(group).toBeDefined();
    expect(itemsWithin(state, middle, middle + 10)).toEqual(
      walked.filter((item) => item.to >= middle && item.from <= middle + 10),
    );
    expect(itemsWithin(state, middle, middle + 10)).toContainEqual(group);
  });

  it("walks again only when the change may touch markup", () => {
    const state = stateOf(TEXT);
    const at = TEXT.indexOf("has");
    expect(
      state.update({ changes: { from: at, insert: "now " } }).state.field(visualItems).mapped,
    ).toBe(true);
    expect(
      state.update({ changes: { from: at, insert: "$" } }).state.field(visualItems).mapped,
    ).toBe(false);
  });
});
