import type { EditorState, TransactionSpec } from "@codemirror/state";
import { findBeginDocument } from "@/latex/scan/document";
import { insertText } from "./insertion";

export const BEFORE_TEXT =
  "Put the cursor in the text after \\begin{document} to insert a citation.";

/**
 * Cites `key` at the cursor; in the main file's preamble a citation would break the build, so
 * there it answers why not.
 */
export function citeAt(
  state: EditorState,
  key: string,
  inMainFile: boolean,
): TransactionSpec | string {
  if (inMainFile) {
    const begin = findBeginDocument(state.doc.toString());
    if (begin && state.selection.main.from < begin.to) return BEFORE_TEXT;
  }
  return insertText(state, `\\cite{${key}}`);
}
