/** Mod-Alt-e: opens the selected diagram for editing, a canvas or a Mermaid text editor. */
import { keymap, type EditorView } from "@codemirror/view";
import { findPicture } from "@/latex/tikz/find-picture";
import { documentText } from "../../source/syntax";
import { widgetAt } from "../runtime";
import { isCanvasOpen, setCanvasOpen } from "./preview";

/** How far past a picture's end its preview widget may stand. */
const PREVIEW_REACH = 20;

export function editDiagram(view: EditorView): boolean {
  const { from, to } = view.state.selection.main;
  const selected = widgetAt(view, { from, to });
  const marked = "[data-diagram-editor]";
  const editor = selected?.matches(marked) ? selected : selected?.querySelector(marked);
  if (editor) {
    editor.dispatchEvent(new CustomEvent("orvu-edit-diagram"));
    return true;
  }
  const picture = findPicture(documentText(view.state), from, to);
  if (!picture) return false;
  const reach = { from: picture.from, to: picture.to + PREVIEW_REACH };
  const isThere = (position: number) => reach.from <= position && position <= reach.to;
  const previews = view.contentDOM.querySelectorAll<HTMLElement>(":scope > .cm-diagram-preview");
  const preview = [...previews].find((widget) => isThere(view.posAtDOM(widget)));
  const key = preview?.dataset.key;
  if (!key) return false;
  setCanvasOpen(view, key, !isCanvasOpen(key));
  return true;
}

export const editDiagramKey = keymap.of([{ key: "Mod-Alt-e", run: editDiagram }]);
