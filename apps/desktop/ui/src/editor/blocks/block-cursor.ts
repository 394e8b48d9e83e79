/**
 * Where a cursor goes that the arrow keys, Home, End or a click put into markup that a block
 * hides: over the lines of a head or foot, into the body of a formula, onto a whole figure,
 * behind the marker of an item. Typing there would write into the markup. A cursor that an edit
 * puts there, as the equation editor does behind the formula it rewrote, goes on to the next
 * place where it is seen.
 */
import { EditorSelection, EditorState, type SelectionRange, Transaction } from "@codemirror/state";
import type { Block } from "@/latex/blocks/block";
import { rangeAt, type Range } from "@/latex/scan/ranges";
import { foldAround } from "../visual/folded-lines";
import { renderingOf } from "./field";
import { bodyPosition } from "./runtime";
import type { HiddenRange, Rendering } from "./rendering";

/** A chain of ranges that hand the cursor on to each other ends after this many. */
const STEPS = 8;

/** The range whose inside `position` is, where no cursor may stay. */
function rangeHolding(hidden: readonly HiddenRange[], position: number): HiddenRange | null {
  for (const range of [rangeAt(hidden, position - 1), rangeAt(hidden, position)]) {
    if (!range) continue;
    if (range.kind === "marker" && range.from <= position && position < range.to) return range;
    if (range.kind === "gap" && range.from < position && position < range.to) return range;
    const isLines = range.kind !== "marker" && range.kind !== "gap";
    if (isLines && range.from <= position && position <= range.to) return range;
  }
  return null;
}

function isInsideBody(block: Block, position: number): boolean {
  return block.bodyFrom <= position && position <= block.bodyTo;
}

/** Past `range` in the direction of travel, turning back at either end of the document. */
function past(range: HiddenRange, forward: boolean, length: number): number {
  const lines = range.kind !== "marker" && range.kind !== "gap";
  const after = lines ? range.to + 1 : range.to;
  const before = lines ? range.from - 1 : range.from;
  if (forward) return after <= length ? after : Math.max(before, 0);
  return before >= 0 ? before : Math.min(after, length);
}

export interface Arrival {
  /** The range before the move, and the same range after it. */
  before: SelectionRange;
  after: SelectionRange;
}

/** The whole lines that another layer hides around a position, as Visual mode does, or null. */
export type FoldAt = (position: number) => Range | null;

const NO_FOLDS: FoldAt = () => null;

/**
 * Past the hidden lines `fold` in the direction of travel: to the start of the line after them
 * or the end of the line before, turning back at either end of the text, where no line follows.
 */
function pastFold(fold: Range, forward: boolean, length: number): number {
  if (forward) return fold.to < length ? fold.to : fold.from;
  return fold.from > 0 ? fold.from : fold.to;
}

/**
 * What `after` becomes under the rules of the ranges that `rendering` hides. `body(block, atEnd)`
 * is where the writing of a block starts or ends.
 */
export function settle(
  rendering: Rendering,
  { before, after }: Arrival,
  length: number,
  body: (block: Block, atEnd: boolean) => number,
  foldAt: FoldAt = NO_FOLDS,
): SelectionRange {
  const { hidden, blocks } = rendering;
  // A selection that collapses to one of its ends moves towards that end.
  const collapsed = !before.empty && after.empty;
  if (after.head === before.head && !collapsed) return after;
  const forward = after.head === before.head ? after.head === before.to : after.head > before.head;
  let head = after.head;
  for (let step = 0; step < STEPS; step++) {
    // Stepping over a block's markup may end among lines that Visual mode hides.
    const fold = head === after.head ? null : foldAt(head);
    if (fold) {
      head = pastFold(fold, forward, length);
      continue;
    }
    const range = rangeHolding(hidden, head);
    const block = range && blocks.at(range.block);
    if (!range || !block || range.kind === "nest" || range.kind === "grid") break;
    if (range.kind === "enter") {
      // Once the cursor is in the body, the body shows as source.
      if (!isInsideBody(block, before.head)) head = body(block, !forward);
      break;
    }
    if (range.kind === "select") {
      const covered = before.from <= range.from && before.to >= range.to;
      if (!covered && after.empty) {
        return forward
          ? EditorSelection.range(range.from, range.to)
          : EditorSelection.range(range.to, range.from);
      }
    } else if (range.kind === "marker") {
      // A step back from the text leaves the item; Home and a click go to its text.
      const stepBack = !forward && before.head === range.to && head === range.to - 1;
      if (!stepBack || range.from === 0) {
        head = range.to;
        break;
      }
      head = range.from - 1;
      continue;
    }
    // Text beyond the document's frame would not be printed: the cursor stops on its line,
    // which then shows as source.
    const leavesBody = forward
      ? block.scaffold === "end-document"
      : block.scaffold === "begin-document";
    if (leavesBody) {
      head = forward ? range.from : range.to;
      break;
    }
    head = past(range, forward, length);
  }
  if (head === after.head) return after;
  return after.empty ? EditorSelection.cursor(head) : EditorSelection.range(after.anchor, head);
}

/**
 * Where a cursor that an edit left at `head` stands for the writer to see it: on past the hidden
 * lines after it, behind an item's marker, inside a body that then shows as source, and at the
 * latest on the line of `\end{document}`, never beyond it.
 */
export function shownAfterEdit(
  rendering: Rendering,
  head: number,
  length: number,
  foldAt: FoldAt = NO_FOLDS,
): number {
  const { hidden, blocks } = rendering;
  for (let step = 0; step < STEPS; step++) {
    const fold = foldAt(head);
    if (fold) {
      head = pastFold(fold, true, length);
      continue;
    }
    const range = rangeHolding(hidden, head);
    const block = range && blocks.at(range.block);
    if (!range || !block || range.kind === "nest" || range.kind === "grid") break;
    if (range.kind === "marker" || range.kind === "gap") return range.to;
    // Once the cursor is in the body, the body shows as source.
    if (range.kind === "enter" && isInsideBody(block, head)) break;
    if (block.scaffold === "end-document") return range.from;
    head = past(range, true, length);
  }
  return head;
}

type Filtered = Parameters<Parameters<typeof EditorState.transactionFilter.of>[0]>[0];

/** A move that the blocks themselves, a table grid or a search make keeps its place. */
function isOwnMove(transaction: Filtered): boolean {
  return (
    transaction.effects.length > 0 ||
    transaction.isUserEvent("select.block") ||
    transaction.isUserEvent("select.grid") ||
    transaction.isUserEvent("select.search")
  );
}

export const blockCursor = EditorState.transactionFilter.of((transaction) => {
  const { selection, startState } = transaction;
  if (!selection || transaction.docChanged || !transaction.isUserEvent("select"))
    return transaction;
  if (isOwnMove(transaction)) return transaction;
  const rendering = renderingOf(startState);
  const old = startState.selection;
  if (rendering.hidden.length === 0 || old.ranges.length !== selection.ranges.length)
    return transaction;
  const { length } = startState.doc;
  const body = (block: Block, atEnd: boolean) => bodyPosition(startState, block, atEnd);
  const foldAt = (position: number) => foldAround(startState, position);
  const ranges = selection.ranges.map((after, index) =>
    settle(rendering, { before: old.ranges[index], after }, length, body, foldAt),
  );
  if (ranges.every((range, index) => range.eq(selection.ranges[index]))) return transaction;
  return [
    transaction,
    { selection: EditorSelection.create(ranges, selection.mainIndex), sequential: true },
  ];
});

/**
 * Edits that place the cursor themselves and know where: a typed key or a deletion goes where
 * the cursor was, the blocks' own edits put it on what they made, and a block from the slash
 * menu puts it into its first field, which then opens for writing.
 */
function placesOwnCursor(transaction: Filtered): boolean {
  const event = transaction.annotation(Transaction.userEvent);
  return (
    event === undefined ||
    event === "input" ||
    transaction.isUserEvent("input.type") ||
    transaction.isUserEvent("delete") ||
    transaction.isUserEvent("input.slash") ||
    event.endsWith(".block")
  );
}

/** Settles a cursor that an insert, a paste, an undo or a dialog's edit put into hidden source. */
export const editedCursor = EditorState.transactionFilter.of((transaction) => {
  if (!transaction.docChanged || !transaction.selection || placesOwnCursor(transaction))
    return transaction;
  const { state } = transaction;
  const rendering = renderingOf(state);
  const { length } = state.doc;
  const { ranges, mainIndex } = state.selection;
  // Visual mode hides lines of markup and comments that no block draws.
  const foldAt = (position: number) => foldAround(state, position);
  const settled = ranges.map((range) =>
    range.empty
      ? EditorSelection.cursor(shownAfterEdit(rendering, range.head, length, foldAt))
      : range,
  );
  if (settled.every((range, index) => range.eq(ranges[index]))) return transaction;
  return [transaction, { selection: EditorSelection.create(settled, mainIndex), sequential: true }];
});
