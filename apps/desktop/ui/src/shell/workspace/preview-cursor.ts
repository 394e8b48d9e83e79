import type { SourcePosition } from "@/session/build/synctex-map";
import type { Session } from "@/session/session.svelte";
import { findBeginDocument } from "@/latex/scan/document";

/**
 * The editor's cursor as the preview marks it. The main file's preamble prints nothing of its
 * own, and a search from it would reach the title page and mark it whole: it marks nothing.
 */
export function previewCursor({ cursor, project, rootText }: Session): SourcePosition | null {
  if (!cursor) return null;
  if (cursor.path === project.root && rootText !== null) {
    const begin = findBeginDocument(rootText);
    if (begin && cursor.line < lineAt(rootText, begin.from)) return null;
  }
  return { file: cursor.path, line: cursor.line };
}

function lineAt(text: string, offset: number): number {
  let line = 1;
  for (let at = text.indexOf("\n"); at >= 0 && at < offset; at = text.indexOf("\n", at + 1)) line++;
  return line;
}
