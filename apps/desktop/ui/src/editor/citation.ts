import type { EditorState, TransactionSpec } from "@codemirror/state";
import { findBeginDocument } from "@/latex/scan/document";
import { insertText } from "./insertion";

export const BEFORE_TEXT =
  "Put the cursor in the text after \\begin{document} to insert a citation.";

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
  return insertText(state, `\\cite{${key}}`);
}
