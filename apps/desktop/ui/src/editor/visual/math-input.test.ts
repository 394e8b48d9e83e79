// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it, vi } from "vitest";

const PAPER = "\\documentclass{article}\n\\begin{document}\nCost BODY here.\n\\end{document}\n";

async function open(body: string) {
  // The dialog's code loads on its first opening, which on a busy machine takes longer than the
  // waits below, which are for the dialog alone.
  await import("../equation/EquationDialog.svelte");
  const text = PAPER.replace("BODY", () => body);
  const opened = await openEditor({ "main.tex": text }, "visual");
  const { view } = opened.editor;
  view.focus();
  view.dispatch({ selection: { anchor: text.indexOf(" here") } });
  return { view, text };
}

/** Types one character as the web view would: through the input handlers first. */
function typeCharacter(view: EditorView, character: string): void {
  const at = view.state.selection.main.head;
  const handled = view.state
    .facet(EditorView.inputHandler)
    .some((handler) => handler(view, at, at, character, () => view.state.update({})));
  if (!handled)
    view.dispatch({ changes: { from: at, insert: character }, selection: { anchor: at + 1 } });
}

// jsdom has none, and the dialog only asks it to follow its own size.
globalThis.ResizeObserver ??= class {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
};

const dialog = (name: string) => document.querySelector(`[role=dialog][aria-label='${name}']`);

describe("the equation editor in Visual mode", () => {
  it("opens for two dollars typed in the text, which leave nothing behind", async () => {
    const { view, text } = await open("five");
    typeCharacter(view, "$");
    typeCharacter(view, "$");
    expect(view.state.doc.toString()).toBe(text);
    await vi.waitFor(() => expect(dialog("Insert equation")).not.toBeNull(), { timeout: 5000 });
  });

  it.each(["\\$", "$$"])("is not opened for a dollar typed after %j", async (before) => {
    const { view, text } = await open(`five${before}`);
    typeCharacter(view, "$");
    expect(view.state.doc.toString()).toBe(text.replace(" here", "$ here"));
  });

  it("opens with Enter on a formula selected whole", async () => {
    const { view, text } = await open("$a+b$");
    const from = text.indexOf("$a+b$");
    view.dispatch({ selection: { anchor: from, head: from + 5 } });
    view.contentDOM.dispatchEvent(
      new KeyboardEvent("keydown", { code: "Enter", key: "Enter", bubbles: true }),
    );
    await vi.waitFor(() => expect(dialog("Edit equation")).not.toBeNull(), { timeout: 5000 });
    expect(view.state.doc.toString()).toBe(text);
  });
});
