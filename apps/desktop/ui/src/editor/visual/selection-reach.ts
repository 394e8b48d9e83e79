/** How far the selection reaches into a piece of the text, which decides whether it is drawn. */
import type { EditorSelection } from "@codemirror/state";

/** Whether a selection range reaches `from`..`to`, its ends included. */
export function touches(selection: EditorSelection, from: number, to: number): boolean {
  return selection.ranges.some((range) => range.from <= to && range.to >= from);
}

/**
 * Whether a cursor stands strictly inside, or a selection covers part of the inside. A piece
 * that is selected whole stays drawn.
 */
export function inside(selection: EditorSelection, from: number, to: number): boolean {
  return selection.ranges.some((range) =>
    range.empty
      ? from < range.head && range.head < to
      : range.from < to && range.to > from && (range.from > from || range.to < to),
  );
}
