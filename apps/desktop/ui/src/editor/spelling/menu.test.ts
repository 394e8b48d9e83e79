// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
import { expect, test } from "vitest";
import { deferred } from "@test/deferred";
import { openSpellMenu, spellMenuCloser } from "./menu";
import type { SpellProvider } from "./provider";

const DOC = "a recieve b";
const WORD = { from: 2, to: 9 };

/** A provider whose suggestions come only when the test lets them go. */
function slowProvider() {
  const suggestions = deferred<string[]>();
  const provider: SpellProvider = {
    language: "en-US",
    check: async () => new Set(),
    suggest: () => suggestions.promise,
    add() {},
    dispose() {},
  };
  return { provider, answer: suggestions.resolve };
}

test.each([
  ["nothing changed", () => {}, true, true],
  [
    "an edit after the word",
    (view: EditorView) => view.dispatch({ changes: { from: 11, insert: "!" } }),
    true,
    false,
  ],
  ["spell check was turned off", () => {}, false, false],
])("suggestions that come after %s", async (_, meanwhile, current, opens) => {
  const view = new EditorView({ doc: DOC, extensions: spellMenuCloser, parent: document.body });
  // jsdom lays nothing out.
  view.coordsAtPos = () => ({ left: 0, right: 0, top: 0, bottom: 0 });
  const { provider, answer } = slowProvider();
  const opening = openSpellMenu(
    view,
    WORD,
    "recieve",
    provider,
    () => {},
    () => current,
  );
  meanwhile(view);
  answer(["receive"]);
  await opening;
  expect(view.dom.querySelector(".cm-spellMenu") !== null).toBe(opens);
  view.destroy();
});
