/**
 * ArrowUp and ArrowDown in the page header go from row to row as they would through text: the
 * title, the authors and date, the layout chips, the abstract. Down from the last row, or from
 * the grip, goes on into the body; up from the title stays, since nothing is above it.
 */
import type { EditorView } from "@codemirror/view";
import { focusableElements, isComposing } from "@/kit/focus-trap";
import { focusInRing } from "../widgets/ring";
import { bodyStart } from "./body-start";

const ROWS = ".cm-header-title-row, .cm-header-byline, .cm-header-chips, .cm-header-abstract";
const FIELD = '.cm-inline-field[contenteditable="plaintext-only"]';

/** The row's field, or its first control when it has no field. */
function stopIn(row: Element): HTMLElement | null {
  return row.querySelector<HTMLElement>(FIELD) ?? focusableElements(row as HTMLElement)[0] ?? null;
}

/** Focuses the header's first field, or its first control; false when it has none. */
export function enterHeader(root: HTMLElement): boolean {
  for (const row of root.querySelectorAll(ROWS)) {
    const stop = stopIn(row);
    if (stop && focusInRing(root, stop)) return true;
  }
  return false;
}

/**
 * Whether the caret of a field stands on its first line (going up) or its last (going down),
 * so that the arrow would leave the field's text.
 */
function atEdgeLine(field: HTMLElement, down: boolean): boolean {
  const selection = getSelection();
  if (!selection || selection.rangeCount === 0) return true;
  const caret = selection.getRangeAt(0).cloneRange();
  caret.collapse(!down);
  const rect = [...caret.getClientRects()].at(0);
  if (!rect) return true;
  const box = field.getBoundingClientRect();
  const line = parseFloat(getComputedStyle(field).lineHeight) || rect.height;
  return down ? rect.bottom > box.bottom - line / 2 : rect.top < box.top + line / 2;
}

function toBody(view: EditorView): void {
  view.dispatch({ selection: { anchor: bodyStart(view.state) }, scrollIntoView: true });
  view.focus();
}

export function headerArrows(root: HTMLElement, view: EditorView): void {
  root.addEventListener("keydown", (event) => {
    const down = event.code === "ArrowDown";
    if ((!down && event.code !== "ArrowUp") || event.defaultPrevented || isComposing(event)) return;
    if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target as HTMLElement;
    if (target.matches(FIELD) && !atEdgeLine(target, down)) return;
    event.preventDefault();
    const rows = [...root.querySelectorAll(ROWS)];
    // The grip stands beside the title.
    const at = Math.max(
      0,
      rows.findIndex((row) => row.contains(target)),
    );
    for (
      let index = at + (down ? 1 : -1);
      index >= 0 && index < rows.length;
      index += down ? 1 : -1
    ) {
      const stop = stopIn(rows[index]);
      if (stop && focusInRing(root, stop)) return;
    }
    if (down) toBody(view);
  });
}
