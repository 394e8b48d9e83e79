/**
 * ArrowUp and ArrowDown in Visual mode, which go to the next line as it is seen: hidden lines are
 * crossed at the column the cursor keeps, and a line that shows no text, or a place the cursor
 * would be sent back from, is passed for the line beyond it.
 */
import { EditorSelection, type SelectionRange } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { foldAround } from "./folded-lines";

/** How many lines one press passes at most on its way to one that takes the cursor. */
const MOST_STEPS = 24;
/** How close, in pixels, two places are taken to be the same place on the screen. */
const SAME_PLACE = 2;

/** Where the cursor ends up when put at `head`, after the filters on placing it. */
function placed(view: EditorView, head: number): number {
  return view.state.update({ selection: { anchor: head }, userEvent: "select" }).newSelection.main
    .head;
}

/**
 * Whether the line at `position` shows as a line that can take the cursor: not hidden, nor
 * covered by a drawing. A gap line does, and opens to the cursor on it.
 */
function showsText(view: EditorView, position: number): boolean {
  const line = view.state.doc.lineAt(position);
  return !foldAround(view.state, line.from + 1) && view.lineBlockAt(line.from).height > 1;
}

/** The place at column `goal` on the line at `position`. */
function atColumn(view: EditorView, position: number, goal: number): SelectionRange {
  const block = view.lineBlockAt(position);
  const left = view.contentDOM.getBoundingClientRect().left;
  const y = view.documentTop + block.top + Math.min(block.height, view.defaultLineHeight) / 2;
  const head = view.posAtCoords({ x: left + goal, y }, false);
  return EditorSelection.cursor(head, 0, undefined, goal);
}

function samePlace(view: EditorView, a: number, b: number): boolean {
  const [first, second] = [view.coordsAtPos(a), view.coordsAtPos(b)];
  if (!first || !second) return false;
  return (
    Math.abs(first.left - second.left) <= SAME_PLACE &&
    Math.abs(first.top - second.top) <= SAME_PLACE
  );
}

/** Whether the cursor box at `position` is taller than three lines, as beside a tall drawing. */
function tallBox(view: EditorView, position: number): boolean {
  const box = view.coordsAtPos(position);
  return box !== null && box.bottom - box.top > 3 * view.defaultLineHeight;
}

/**
 * Moves the cursor, or with `extend` the head of the selection, one line up or down as the text is
 * seen; false where the ordinary motion does the same.
 */
export function moveLine(view: EditorView, forward: boolean, extend: boolean): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || (!main.empty && !extend)) return false;
  const start = main.head;
  const from = EditorSelection.cursor(start, main.assoc, undefined, main.goalColumn);
  let candidate = view.moveVertically(from, forward);
  const goal = candidate.goalColumn ?? main.goalColumn;
  const further = (range: SelectionRange) =>
    view.moveVertically(EditorSelection.cursor(range.head, range.assoc, undefined, goal), forward);
  let steered = false;
  for (let step = 0; step < MOST_STEPS; step++) {
    const fold = foldAround(state, candidate.head);
    if (fold) {
      steered = true;
      const edge = forward ? fold.to : fold.from;
      if (forward ? fold.to >= state.doc.length : fold.from <= 0) {
        candidate = from;
        break;
      }
      candidate = atColumn(view, edge, goal ?? 0);
      continue;
    }
    if (candidate.head === start) break;
    if (placed(view, candidate.head) === start) {
      steered = true;
      const next = further(candidate);
      if (next.head === candidate.head) {
        candidate = from;
        break;
      }
      candidate = next;
      continue;
    }
    if (!showsText(view, candidate.head)) {
      const next = further(candidate);
      if (next.head === candidate.head || !showsText(view, next.head)) break;
      steered = true;
      candidate = next;
      continue;
    }
    if (samePlace(view, candidate.head, start) || tallBox(view, candidate.head)) {
      steered = true;
      const next = further(candidate);
      if (next.head === candidate.head) break;
      candidate = next;
      continue;
    }
    break;
  }
  if (!steered) return false;
  const head = EditorSelection.cursor(candidate.head, candidate.assoc, undefined, goal);
  view.dispatch({
    selection: extend
      ? EditorSelection.create([EditorSelection.range(main.anchor, head.head, goal)])
      : EditorSelection.create([head]),
    scrollIntoView: true,
    userEvent: "select",
  });
  return true;
}
