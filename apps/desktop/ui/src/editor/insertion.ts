import type { EditorState, TransactionSpec } from "@codemirror/state";
import { runsInto } from "@/latex/scan/joining";

/** Replaces the selection, and leaves the cursor in the first gap of `text` that wants filling. */
export function insertText(state: EditorState, text: string): TransactionSpec {
  const { from, to } = state.selection.main;
  const gap = [text.indexOf("{}"), text.indexOf("  ")].find((index) => index >= 0);
  const insert = runsInto(text, state.sliceDoc(to, to + 1)) ? `${text} ` : text;
  return {
    changes: { from, to, insert },
    selection: { anchor: from + (gap === undefined ? insert.length : gap + 1) },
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
