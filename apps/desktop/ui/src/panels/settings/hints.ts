import type { ActionId } from "@/settings/actions";
import { chordLabel } from "@/settings/chords";
import { EDITOR_WIDTHS, type Settings } from "@/settings/schema";
import { keysOf } from "@/settings/store.svelte";
import { charactersPerLine } from "./numbers";

/** The chord of an action as shown, or the label of the chord it has by default. */
function keysOr(id: ActionId, fallback: string): string {
  return keysOf(id) ?? chordLabel(fallback);
}

/** The hints that name a chord or a figure, which change with the settings. */
export function hintsFor(current: Readonly<Settings>) {
  const capture = keysOf("capture");
  return {
    autosave: `Saves your files a moment after you stop typing and when you switch to another app. Turn it off to save only with ${keysOr("save", "Mod+S")}.`,
    width: `Longest line before the text wraps, about ${charactersPerLine(EDITOR_WIDTHS[current.editorWidth], current.editorFontSize)} characters.`,
    editorMode: `How much LaTeX markup the editor shows. ${keysOr("editor-mode-next", "Mod+Shift+R")} or the switch above the text changes it.`,
    buildWhileTyping: `Updates the preview as you write. Turn it off to build only with ${keysOr("build", "Mod+R")} or on save.`,
    capture: capture
      ? `Press ${capture} in any app to bring Orvu forward with what's on the clipboard. Change the keys in Keyboard shortcuts.`
      : "Give “Add to research” a shortcut in Keyboard shortcuts to use this.",
    hasCaptureChord: capture !== null,
  };
}
