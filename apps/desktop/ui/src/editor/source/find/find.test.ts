// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
import { expect, it, onTestFinished, vi } from "vitest";
import { FindController } from "./controller";
import { findNext, findPanel, openFind } from "./panel";
import { searchClear, searchReveal } from "./state";

function editor(doc: string, anchor: number, head = anchor) {
  const reveal = vi.fn(() => []);
  const clear = vi.fn();
  const extensions = [findPanel(() => ({})), searchReveal.of(reveal), searchClear.of(clear)];
  const view = new EditorView({ doc, selection: { anchor, head }, extensions });
  onTestFinished(() => view.destroy());
  const find = new FindController(view);
  const search = (text: string, replace = "") =>
    find.setSpec({ ...find.spec(), search: text, replace });
  return { view, find, search, reveal, clear };
}

it("searches from where it was opened, wraps around, and returns there without a match", () => {
  const { view, find, search, reveal } = editor("ab ab ac", 2);
  openFind(view);
  search("ac");
  search("a");
  expect(find.status()).toEqual({ total: 3, current: 2, capped: false, invalid: false });
  const steps = (["next", "next", "previous"] as const).map(
    (step) => (find[step](), find.status().current),
  );
  expect(steps).toEqual([3, 1, 3]);
  expect(reveal).toHaveBeenCalledTimes(5);
  expect(view.dom.querySelectorAll(".cm-searchMatch")).toHaveLength(3);
  search("z");
  expect(view.state.selection.main).toMatchObject({ from: 2, to: 2 });
});

it("replaces the selected match, moves on, and replaces the rest", () => {
  const { view, find, search } = editor("a a a", 0);
  search("a", "xy");
  find.replace();
  expect(view.state.selection.main).toMatchObject({ from: 0, to: 2 });
  find.replace();
  expect(view.state.doc.toString()).toBe("xy a a");
  expect([find.replaceAll(), find.replaceAll()]).toEqual([2, 0]);
});

it("opens with the selection as its search, and cleans up on closing", () => {
  const { view, find, clear } = editor("a.b axb a.b", 0, 3);
  find.setSpec({ ...find.spec(), regexp: true });
  view.dispatch({ selection: { anchor: 0, head: 3 } });
  findNext(view);
  expect([find.spec().search, view.state.selection.main.from]).toEqual(["a\\.b", 8]);
  expect(view.dom.querySelector(".cm-find")).not.toBeNull();
  find.close();
  expect(view.dom.querySelector(".cm-find, .cm-searchMatch")).toBeNull();
  expect(clear).toHaveBeenCalledOnce();
});
