// @vitest-environment jsdom
import { expect, test } from "vitest";
import { installFieldHistory } from "./field-history";

installFieldHistory(window);

function typeInto(field: HTMLInputElement, data: string | null, inputType = "insertText") {
  field.dispatchEvent(new InputEvent("beforeinput", { bubbles: true, data, inputType }));
  field.value = data === null ? field.value.slice(0, -1) : field.value + data;
  field.dispatchEvent(new InputEvent("input", { bubbles: true, data, inputType }));
}

/** Presses Ctrl+Z, or Ctrl+Shift+Z, in the field; answers whether the key was used. */
const key = (field: Element, shiftKey = false) =>
  !field.dispatchEvent(
    new KeyboardEvent("keydown", {
      key: "z",
      ctrlKey: true,
      shiftKey,
      bubbles: true,
      cancelable: true,
    }),
  );

test("undo and redo step through a field's words and deletions, and tell its listeners", () => {
  const field = document.createElement("input");
  document.body.append(field);
  const heard: string[] = [];
  field.addEventListener("input", (event) => heard.push((event as InputEvent).inputType));
  for (const letter of "Sea tide") typeInto(field, letter);
  typeInto(field, null, "deleteContentBackward");
  expect(field.value).toBe("Sea tid");
  heard.length = 0;

  const undoes = [key(field), field.value, key(field), field.value, key(field), field.value];
  expect(undoes).toEqual([true, "Sea tide", true, "Sea", true, ""]);
  key(field, true);
  expect(field.value).toBe("Sea");
  expect(heard).toEqual(["historyUndo", "historyUndo", "historyUndo", "historyRedo"]);
});

test("a text set from outside starts the field's history anew", () => {
  const field = document.createElement("input");
  document.body.append(field);
  for (const letter of "Old") typeInto(field, letter);
  field.value = "From the file";
  expect(key(field)).toBe(true);
  expect(field.value).toBe("From the file");
});

test("keys in the editor's own fields are left to the editor", () => {
  const editor = document.createElement("div");
  editor.className = "cm-editor";
  const cell = document.createElement("textarea");
  editor.append(cell);
  document.body.append(editor);
  expect(key(cell)).toBe(false);
});
