/**
 * Moves the visual items through a change that leaves every piece of markup as it was, such as
 * a word typed in a paragraph, so that a keystroke in a long file costs no new walk.
 */
import { MapMode, type ChangeDesc, type Text } from "@codemirror/state";
import type { Range } from "@/latex/scan/ranges";
import type { VisualItem } from "@/latex/visual/items";

/** Characters that can't start, end or change a piece of markup where they are typed or removed. */
const INERT = /^[\p{L}\p{N} .,;:!?()]*$/u;

function opensCommand(doc: Text, position: number): boolean {
  let at = position;
  while (at > 0 && /\p{L}/u.test(doc.sliceString(at - 1, at))) at--;
  return at > 0 && doc.sliceString(at - 1, at) === "\\";
}

/** Whether a change from `from` to `to` of the old text leaves this item's fields true. */
function keeps(item: VisualItem, from: number, to: number): boolean {
  const outside =
    to < item.from || from > item.to || (from === to && (from === item.from || from === item.to));
  if (outside) return true;
  if (item.kind === "style") return true;
  if (item.kind === "wrap" || item.kind === "footnote")
    return from >= item.contentFrom && to <= item.contentTo;
  return false;
}

function mapRange(range: Range, changes: ChangeDesc): Range {
  return { from: changes.mapPos(range.from, -1), to: changes.mapPos(range.to, 1) };
}

function mapItem(item: VisualItem, changes: ChangeDesc): VisualItem | null {
  const style = item.kind === "style";
  const from = changes.mapPos(item.from, style ? -1 : 1, MapMode.TrackDel);
  const to = changes.mapPos(item.to, style ? 1 : -1, MapMode.TrackDel);
  if (from === null || to === null || from >= to) return null;
  const moved = { ...item, from, to };
  if ("contentFrom" in moved) {
    moved.contentFrom = changes.mapPos(moved.contentFrom, -1);
    moved.contentTo = changes.mapPos(moved.contentTo, 1);
  }
  if (moved.kind === "wrap" && moved.option) moved.option = mapRange(moved.option, changes);
  if (moved.kind === "cite") moved.notes = moved.notes.map((note) => mapRange(note, changes));
  return moved;
}

/** The items of the new text, or null when only a new walk can tell them. */
export function mapItems(
  items: readonly VisualItem[],
  changes: ChangeDesc,
  inserted: readonly { fromA: number; toA: number; text: string }[],
  oldDoc: Text,
): VisualItem[] | null {
  for (const { fromA, toA, text } of inserted) {
    if (!INERT.test(text) || !INERT.test(oldDoc.sliceString(fromA, toA))) return null;
    if (opensCommand(oldDoc, fromA)) return null;
    if (items.some((item) => !keeps(item, fromA, toA))) return null;
  }
  // Items that end before the first change stay the same objects, which spares a long file's
  // keystroke most of the copying.
  const first = inserted.reduce((least, { fromA }) => Math.min(least, fromA), Infinity);
  const mapped: VisualItem[] = [];
  for (const item of items) {
    const moved = item.to < first ? item : mapItem(item, changes);
    if (moved) mapped.push(moved);
  }
  return mapped;
}
