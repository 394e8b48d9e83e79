// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
import { expect, it, onTestFinished } from "vitest";
import { reviewDecoration } from "./review-decoration";

it("draws marks, and shows the source of the one at the cursor", () => {
  const doc = `a \\replaced[id=A]{new}{old} \\comment{${"x".repeat(50)}}`;
  const view = new EditorView({ doc, extensions: reviewDecoration });
  onTestFinished(() => view.destroy());
  const textOf = (look: string) => view.dom.querySelector(`.cm-review-${look}`)?.textContent;
  expect(["added", "deleted", "comment"].map(textOf)).toEqual([
    "new",
    "old",
    `${"x".repeat(46)}...`,
  ]);

  view.dispatch({ selection: { anchor: 2 } });
  expect(["replaced-source", "added"].map(textOf)).toEqual([
    "\\replaced[id=A]{new}{old}",
    undefined,
  ]);
});

it.each([
  ["typed at the end", "plain text\n", [{ from: 10, insert: " \\added{new}" }]],
  ["completed by its last letter", "plain \\adde{new} text", [{ from: 11, insert: "d" }]],
  ["joined across a line break", "plain \\\nadded{new} text", [{ from: 7, to: 8 }]],
])("marks a command %s in a document that named none", (_case, doc, changes) => {
  const view = new EditorView({ doc, extensions: reviewDecoration });
  onTestFinished(() => view.destroy());
  expect(view.dom.querySelector(".cm-review-added")).toBeNull();

  view.dispatch({ changes });
  expect(view.dom.querySelector(".cm-review-added")?.textContent).toBe("new");
});
