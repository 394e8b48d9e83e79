/**
 * Where the user types in Visual mode. A drawn piece shows its source only while a cursor stands
 * in it and the user has typed into it, or asked for its source, so that a cursor merely passing
 * through the text leaves the drawing as it is.
 */
import { StateEffect, StateField, type EditorState, type Transaction } from "@codemirror/state";
import { mergeRanges, type Range } from "@/latex/scan/ranges";
import type { VisualItem } from "@/latex/visual/items";
import { itemsWithin } from "./visual-items";

/** Shows the source of the piece `from`..`to` to the cursor in it, as typing into it would. */
export const revealItem = StateEffect.define<Range>({
  map: ({ from, to }, changes) => ({ from: changes.mapPos(from, -1), to: changes.mapPos(to, 1) }),
});

/**
 * Whether `range` reaches into `item`. An empty range, where text was deleted, reaches the items
 * it touches.
 */
function reaches(range: Range, item: Range): boolean {
  if (range.from === range.to) return item.from <= range.from && range.from <= item.to;
  return range.from < item.to && range.to > item.from;
}

function heads(state: EditorState): number[] {
  return state.selection.ranges.map((range) => range.head);
}

const TYPING = ["input", "delete", "undo", "redo"];

/**
 * The stretches that typing or deleting at a cursor changed. An undo or a redo counts as well:
 * it puts the cursor back where the text changed, and that text shows, as the typing did.
 */
export function typedAtCursor(transaction: Transaction): Range[] {
  if (!TYPING.some((event) => transaction.isUserEvent(event))) return [];
  const cursors = heads(transaction.state);
  const typed: Range[] = [];
  transaction.changes.iterChangedRanges((_fromA, _toA, from, to) => {
    if (cursors.some((head) => from <= head && head <= to)) typed.push({ from, to });
  });
  return typed;
}

/** Whether a cursor stands in an item that `range` reaches into. */
function worksOn(state: EditorState, cursors: readonly number[], range: Range): boolean {
  return itemsWithin(state, range.from, range.to).some(
    (item) => reaches(range, item) && cursors.some((head) => item.from <= head && head <= item.to),
  );
}

/**
 * The ranges the user typed into, moved through every change. Each is dropped as soon as no
 * cursor stands in an item it reaches into.
 */
export const typedRanges = StateField.define<readonly Range[]>({
  create: () => [],
  update(ranges, transaction) {
    const { changes, state } = transaction;
    const added = typedAtCursor(transaction);
    for (const effect of transaction.effects) if (effect.is(revealItem)) added.push(effect.value);
    if (ranges.length === 0 && added.length === 0) return ranges;
    const moved = changes.empty
      ? ranges
      : ranges.map(({ from, to }) => ({
          from: changes.mapPos(from, -1),
          to: changes.mapPos(to, 1),
        }));
    const all = added.length > 0 ? mergeRanges([...moved, ...added]) : moved;
    const cursors = heads(state);
    const kept = all.filter((range) => worksOn(state, cursors, range));
    const same =
      kept.length === ranges.length &&
      kept.every((range, at) => range.from === ranges[at].from && range.to === ranges[at].to);
    return same ? ranges : kept;
  },
});

const NONE: readonly Range[] = [];

/** The ranges typed into; none outside Visual mode. */
export function typedOf(state: EditorState): readonly Range[] {
  return state.field(typedRanges, false) ?? NONE;
}

/**
 * Whether `head` stands where `item` shows its source to it: most pieces up to their end, those
 * that end in a name or a comment's text also at it, a symbol only when it spells a letter.
 * Markup around text, a line comment and layout never show theirs this way.
 */
function withinExtent(item: VisualItem, head: number): boolean {
  switch (item.kind) {
    case "wrap":
    case "style":
    case "hint":
    case "layout":
      return false;
    case "glyph":
      return item.word && item.from <= head && head <= item.to;
    case "comment":
      return !item.line && item.from <= head && head <= item.to;
    case "command":
    case "macro":
      return item.from <= head && head <= item.to;
    default:
      return item.from <= head && head < item.to;
  }
}

/** Whether `item` shows its source: a cursor stands in it and the user typed into it. */
export function revealedItem(
  typed: readonly Range[],
  cursors: readonly number[],
  item: VisualItem,
): boolean {
  if (typed.length === 0) return false;
  return (
    cursors.some((head) => withinExtent(item, head)) && typed.some((range) => reaches(range, item))
  );
}

/** Whether a comment after text at `range` shows its source: the user typed into it there. */
export function revealedComment(state: EditorState, range: Range): boolean {
  const typed = typedOf(state);
  return (
    typed.some((typedRange) => reaches(typedRange, range)) &&
    heads(state).some((head) => range.from <= head && head <= range.to)
  );
}
