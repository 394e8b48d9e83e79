// @vitest-environment jsdom
import { autocompletion, currentCompletions, startCompletion } from "@codemirror/autocomplete";
import { EditorView } from "@codemirror/view";
import { expect, test } from "vitest";
import type { CompletionItem } from "@/session/language-server/completion-items";
import { serverSource } from "./completion";

const typeInto = (view: EditorView, text: string) =>
  view.dispatch({ ...view.state.replaceSelection(text), userEvent: "input.type" });

test.each([
  ["typed", false],
  ["typed and asked for outright", true],
])("what is %s while the server answers an earlier place is asked anew", async (_, outright) => {
  const asked: { before: string; answer: (items: CompletionItem[]) => void }[] = [];
  const ask = (_: string, __: unknown, before: string) =>
    new Promise<CompletionItem[]>((answer) => asked.push({ before, answer }));
  const view = new EditorView({
    parent: document.body,
    extensions: autocompletion({ override: [serverSource(ask)], activateOnTypingDelay: 0 }),
  });
  typeInto(view, "See \\ref");
  await expect.poll(() => asked.length).toBe(1);
  // The server takes its time over the command, while the writer opens its argument.
  typeInto(view, "{");
  if (outright) startCompletion(view);
  asked[0].answer([]);
  await expect.poll(() => asked.length).toBe(2);
  expect(asked[1].before).toBe("See \\ref{");
  asked[1].answer([{ label: "sec:fresh", insert: "sec:fresh", kind: "label" }]);
  await expect
    .poll(() => currentCompletions(view.state).map(({ label }) => label))
    .toEqual(["sec:fresh"]);
  view.destroy();
});
