// @vitest-environment jsdom
import { completionStatus, currentCompletions, startCompletion } from "@codemirror/autocomplete";
import { EditorView } from "@codemirror/view";
import { expect, test } from "vitest";
import { symbolCompletion } from "./symbol-completion";

function typeInto(view: EditorView, text: string): void {
  for (const character of text) {
    const at = view.state.selection.main.head;
    view.dispatch({
      changes: { from: at, insert: character },
      selection: { anchor: at + 1 },
      userEvent: "input.type",
    });
  }
}

const settled = () => new Promise<void>((resolve) => queueMicrotask(resolve));

test("the list of a command closes as soon as the caret leaves the command's word", async () => {
  const view = new EditorView({ parent: document.body, extensions: symbolCompletion() });
  typeInto(view, "a+\\s");
  startCompletion(view);
  await expect.poll(() => currentCompletions(view.state).length).toBeGreaterThan(0);
  expect(currentCompletions(view.state)[0].label).toBe("\\sigma");

  typeInto(view, "qrt");
  await settled();
  expect(completionStatus(view.state)).not.toBeNull();

  typeInto(view, "{x}");
  await settled();
  expect(completionStatus(view.state)).toBeNull();
  view.destroy();
});
