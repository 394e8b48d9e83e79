import type { Extension } from "@codemirror/state";
import type { Command, EditorView } from "@codemirror/view";
import { notices } from "@/kit/notices.svelte";
import { figurePackage, placeFigure } from "@/latex/blocks/new-figure";
import { folderOf, relativePath } from "@/latex/scan/paths";
import { importFigures } from "@/session/files/imports";
import { figureDrop } from "./blocks/figure-drop";
import { editorHost, fileSetup } from "./context";
import { dispatchWithNeeds } from "./preamble-needs";
import { documentText } from "./source/syntax";
import { insideTableCell } from "./tables/cell-binding";

/** Pictures dropped on the text are copied into the project and become figures. */
export function figureDrops(): Extension {
  return figureDrop({ drop: (files, position, view) => void addFigures(view, files, position) });
}

/**
 * Inserts a figure for the project's picture `path` at the line of `position`, with its caption
 * selected, and has the main file load the package for it. Answers where the figure ends.
 */
export function insertFigure(view: EditorView, position: number, path: string): number {
  const text = documentText(view.state);
  const target = relativePath(folderOf(view.state.facet(fileSetup).root ?? ""), path);
  const { change, caption } = placeFigure(text, Math.min(position, text.length), target);
  const selection = { anchor: caption.from, head: caption.to };
  const edit = { changes: change, selection, userEvent: "input.drop", scrollIntoView: true };
  dispatchWithNeeds(view, edit, { packages: [figurePackage(path)] });
  view.focus();
  const addedToPreamble = view.state.selection.main.from - caption.from;
  return change.from + addedToPreamble + change.insert.trimEnd().length;
}

/** `insertFigure` at the cursor; a table cell refuses it. */
export function figureAtCursor(path: string): Command {
  return (view) => {
    if (insideTableCell(view)) {
      notices.hint("Figures can't go inside a table cell. Leave the table first.");
    } else insertFigure(view, view.state.selection.main.to, path);
    return true;
  };
}

async function addFigures(view: EditorView, files: File[], position: number): Promise<void> {
  const session = view.state.facet(editorHost)?.session;
  if (!session || view.state.readOnly) return;
  const droppedOn = view.state.facet(fileSetup).path;
  for (const path of await importFigures(session, files)) {
    // The user may have gone to another file while the pictures were being copied.
    if (view.state.facet(fileSetup).path !== droppedOn) return;
    position = insertFigure(view, position, path);
  }
}
