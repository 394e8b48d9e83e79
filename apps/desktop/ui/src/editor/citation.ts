import type { EditorState, TransactionSpec } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import { findBeginDocument } from "@/latex/scan/document";
import { insertText } from "./insertion";
import { boundCell } from "./tables/cell-binding";

export const BEFORE_TEXT =
  "Put the cursor in the text after \\begin{document} to insert a citation.";

/** The `\cite` command of `keys`. */
export function citation(keys: readonly string[]): string {
  return `\\cite{${keys.join(",")}}`;
}

/** Whether text put at `from` would go into the preamble, or into `\begin{document}` itself. */
export function beforeDocument(text: string, from: number): boolean {
  const begin = findBeginDocument(text);
  return begin !== null && from < begin.to;
}

/**
 * Cites `key` at the cursor; in the main file's preamble a citation would break the build, so
 * there it answers why not.
 */
export function citeAt(
  state: EditorState,
  key: string,
  inMainFile: boolean,
): TransactionSpec | string {
  if (inMainFile && beforeDocument(state.doc.toString(), state.selection.main.from)) {
    return BEFORE_TEXT;
  }
  return insertText(state, citation([key]));
}

/**
 * Cites `keys` in the table cell being edited, in place of its selection or after it; does
 * nothing, and answers false, when no cell is edited.
 */
export function citeInCell(keys: readonly string[], place: "over" | "after"): Command {
  return (view) => {
    const cell = boundCell(view);
    if (!cell) return false;
    const { from, to } = cell.selection();
    const insert = citation(keys);
    cell.replace(place === "over" ? from : to, to, insert, insert.length);
    return true;
  };
}
