import type { SourcePosition } from "@/session/build/synctex-map";
import type { Session } from "@/session/session.svelte";
import { commentStart } from "@/latex/scan/comments";
import { findBeginDocument } from "@/latex/scan/document";
import { lineStart, startsLine } from "@/latex/scan/lines";

/**
 * The editor's cursor as the preview marks it. The main file's preamble, and what follows its
 * `\end{document}`, print nothing of their own: a search from them would reach the title page, or
 * the last page's head and foot, and mark it with empty bands. They mark nothing.
 */
export function previewCursor({ cursor, project, rootText }: Session): SourcePosition | null {
  if (!cursor) return null;
  if (cursor.path === project.root && rootText !== null && !inBody(rootText, cursor.line)) {
    return null;
  }
  return { file: cursor.path, line: cursor.line };
}

/** Whether `line` of a main file lies between its `\begin{document}` and `\end{document}`. */
export function inBody(text: string, line: number): boolean {
  const begin = findBeginDocument(text);
  if (begin && line < lineOf(text, begin.from)) return false;
  const end = lastEndDocument(text);
  if (end === null) return true;
  const endLine = lineOf(text, end);
  // Words before the end on its line are the body's.
  return line < endLine || (line === endLine && !startsLine(text, end));
}

const END_DOCUMENT = "\\end{document}";

/**
 * The last uncommented `\end{document}`: TeX reads nothing after the first, so any line after the
 * last one prints nothing, and looking from the end never reads a long document through.
 */
function lastEndDocument(text: string): number | null {
  for (let at = text.lastIndexOf(END_DOCUMENT); at >= 0;) {
    if (commentStart(text.slice(lineStart(text, at), at)) < 0) return at;
    at = at === 0 ? -1 : text.lastIndexOf(END_DOCUMENT, at - 1);
  }
  return null;
}

function lineOf(text: string, offset: number): number {
  let line = 1;
  for (let at = text.indexOf("\n"); at >= 0 && at < offset; at = text.indexOf("\n", at + 1)) line++;
  return line;
}
