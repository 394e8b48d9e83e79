/** The class of the document that a file belongs to, as its main file loads it. */
import type { EditorState } from "@codemirror/state";
import { readDocumentClass } from "@/latex/scan/document";
import { editorHost, fileSetup } from "./context";
import { isMainFile } from "./preamble-needs";
import { documentText } from "./source/syntax";

/** How far past `\documentclass` its options and name may reach. */
const REACH = 2000;

let last: { head: string; name: string | null } | null = null;

/** The class's name, such as `article` or `beamer`; null when the main file loads none. */
export function documentClassOf(state: EditorState): string | null {
  const { root } = state.facet(fileSetup);
  const text = isMainFile(state)
    ? documentText(state)
    : (state.facet(editorHost)?.session.sources.text(root ?? "") ?? "");
  // Only the class's own lines are read, so that a long main file is no slower to ask.
  const start = text.indexOf("\\documentclass");
  const head = start < 0 ? "" : text.slice(0, start + REACH);
  if (last?.head !== head) last = { head, name: readDocumentClass(head)?.name ?? null };
  return last.name;
}
