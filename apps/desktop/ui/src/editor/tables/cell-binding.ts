/**
 * The grid cell being edited in a view, on which the editor's insertions act instead of the main
 * text while it is bound. A binding ends when the main editor takes the focus.
 */
import { EditorView } from "@codemirror/view";
import { inTableCell } from "../context";

export interface CellHandle {
  /** False once the cell is no longer edited or its grid is gone. */
  alive(): boolean;
  selection(): { from: number; to: number };
  /** Replaces a range of the cell's text and leaves the caret `caret` characters into `text`. */
  replace(from: number, to: number, text: string, caret: number): void;
  content(): string;
  focus(): void;
}

const bindings = new WeakMap<EditorView, CellHandle>();

/** Binds the view's editing operations to `handle`; null unbinds `owner`, if it is still bound. */
export function bindCell(view: EditorView, handle: CellHandle | null, owner?: CellHandle): void {
  if (handle) bindings.set(view, handle);
  else if (!owner || bindings.get(view) === owner) bindings.delete(view);
}

export function boundCell(view: EditorView): CellHandle | null {
  const handle = bindings.get(view);
  return handle?.alive() ? handle : null;
}

/** The hint for an insertion of several lines that would land in a table cell. */
export const NEEDS_OWN_LINES = "This needs its own lines, so it can't go inside a table cell.";

/** Whether an insertion would land in a table cell, which takes only what fits on a line. */
export function insideTableCell(view: EditorView): boolean {
  return boundCell(view) !== null || view.state.facet(inTableCell)(view.state);
}

/** Ends the binding when the main text gets the focus. */
export const cellBinding = EditorView.domEventHandlers({
  focus: (_event, view) => bindCell(view, null),
});
