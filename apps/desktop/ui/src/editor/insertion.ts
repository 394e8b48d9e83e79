import type { EditorState, TransactionSpec } from "@codemirror/state";
import { runsInto } from "@/latex/scan/joining";

/** `text` as it goes in before `next`, and where in it the cursor goes: in its first gap. */
export function insertionOf(text: string, next: string): { insert: string; caret: number } {
  const gap = [text.indexOf("{}"), text.indexOf("  ")].find((index) => index >= 0);
  const insert = runsInto(text, next) ? `${text} ` : text;
  return { insert, caret: gap === undefined ? insert.length : gap + 1 };
}

/** Replaces the selection, and leaves the cursor in the first gap of `text` that wants filling. */
export function insertText(state: EditorState, text: string): TransactionSpec {
  const { from, to } = state.selection.main;
  const { insert, caret } = insertionOf(text, state.sliceDoc(to, to + 1));
  return {
    changes: { from, to, insert },
    selection: { anchor: from + caret },
    userEvent: "input.symbol",
    scrollIntoView: true,
  };
}

/** Replaces a formula's range, and leaves the cursor after it. */
export function replaceRange(from: number, to: number, text: string): TransactionSpec {
  return {
    changes: { from, to, insert: text },
    selection: { anchor: from + text.length },
    userEvent: "input.math",
    scrollIntoView: true,
  };
}
