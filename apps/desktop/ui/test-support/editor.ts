import { flushSync } from "svelte";
import { onTestFinished, vi } from "vitest";
import { Editor } from "@/editor/editor";
import { referenceSuggestions } from "@/session/references/suggestions";
import type { EditorMode } from "@/settings/editor-modes";
import { settings } from "@/settings/store.svelte";
import { openSession } from "./session";

/** The whole editor on a project in memory, showing its main file. Needs the jsdom environment. */
export async function openEditor(files: Record<string, string>, mode: EditorMode = "source") {
  // jsdom lays nothing out, and lacks the methods that would say so.
  Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = () => new DOMRect();

  const opened = await openSession(files);
  settings.update("editorMode", mode);
  const references = referenceSuggestions(opened.session);
  const shell = { onTyping: vi.fn(), showEditor: vi.fn(), references };
  const editor = new Editor(opened.session, shell);
  document.body.append(editor.view.dom);
  onTestFinished(() => editor.destroy());
  flushSync();

  /** Types at the cursor of the focused view. */
  const type = (text: string) =>
    editor.dispatch((state) => ({ ...state.replaceSelection(text), userEvent: "input.type" }));
  return { ...opened, editor, shell, type };
}
