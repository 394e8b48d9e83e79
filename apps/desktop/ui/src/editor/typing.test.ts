import { EditorSelection, EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { isTyping } from "./typing";

const state = EditorState.create({ doc: "some text" });
const edit = { changes: { from: 4, insert: "x" } };
const move = { selection: EditorSelection.cursor(2) };

describe("telling typing from other edits", () => {
  it.each([
    ["a typed character", edit, "input.type", true],
    ["plain input", edit, "input", true],
    ["a deletion", { changes: { from: 0, to: 1 } }, "delete.backward", true],
    ["a sub-event of typing", edit, "input.type.auto", true],
    ["a composition", edit, "input.type.compose", false],
    ["a paste", edit, "input.paste", false],
    ["a move made with a typing event", move, "input.type", false],
    ["a deletion that deleted nothing", move, "delete.backward", false],
  ])("%s", (_, made, userEvent, typing) => {
    expect(isTyping(state.update({ ...made, userEvent }))).toBe(typing);
  });
});
