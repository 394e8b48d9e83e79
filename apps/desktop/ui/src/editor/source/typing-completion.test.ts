// @vitest-environment jsdom
import { completionStatus, currentCompletions } from "@codemirror/autocomplete";
import { EditorView } from "@codemirror/view";
import { afterEach, expect, test } from "vitest";
import { completion, type CatalogueSnippet } from "./completion";

const SNIPPETS: CatalogueSnippet[] = [
  { trigger: "figure", label: "Figure", detail: "a figure", body: "figure", packages: [] },
];

let view: EditorView | undefined;
afterEach(() => view?.destroy());

function typed(text: string): EditorView {
  view = new EditorView({ parent: document.body, extensions: completion(SNIPPETS) });
  for (const character of text)
    view.dispatch({ ...view.state.replaceSelection(character), userEvent: "input.type" });
  return view;
}

// A pending completion is settled by a later update of the whole editor; prose that nothing
// completes must not leave one behind on every key.
test.each([
  ["prose", null, "Some words"],
  ["a word that no snippet starts", null, "zq"],
  ["a command", "pending", "\\se"],
  ["an opened argument", "pending", "\\ref{"],
  ["a snippet's trigger", "pending", "fi"],
])("typing %s leaves the completion %s", (_, status, text) => {
  expect(completionStatus(typed(text).state)).toBe(status);
});

test("a snippet's trigger still offers the snippet", async () => {
  const editor = typed("fig");
  await expect
    .poll(() => currentCompletions(editor.state).map(({ label }) => label))
    .toEqual(["Figure"]);
});
