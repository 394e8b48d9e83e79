// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { BLINK_MS, caretRest } from "./caret-rest";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const rests = (view: EditorView) => view.dom.classList.contains("cm-caret-rests");

test("the caret rests once nothing happens, and wakes at the next key, move or focus", async () => {
  const view = new EditorView({ doc: "one two", extensions: caretRest(), parent: document.body });
  vi.advanceTimersByTime(BLINK_MS - 1);
  expect(rests(view)).toBe(false);
  vi.advanceTimersByTime(1);
  expect(rests(view)).toBe(true);

  view.dispatch({ selection: { anchor: 3 } });
  expect(rests(view)).toBe(false);
  vi.advanceTimersByTime(BLINK_MS);
  view.dispatch({ changes: { from: 0, insert: "x" } });
  expect(rests(view)).toBe(false);

  vi.advanceTimersByTime(BLINK_MS);
  expect(rests(view)).toBe(true);
  view.contentDOM.focus();
  vi.advanceTimersByTime(50);
  await vi.waitFor(() => expect(rests(view)).toBe(false));

  view.destroy();
  vi.advanceTimersByTime(BLINK_MS);
});
