/**
 * Moves the visual items through a change that leaves every piece of markup as it was, such as
 * a word typed in a paragraph, so that a keystroke in a long file costs no new walk.
 */
import { MapMode, type ChangeDesc, type Text } from "@codemirror/state";
import type { Range } from "@/latex/scan/ranges";
import { firstIndex } from "@/latex/scan/sorted";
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
  // A comment runs to the end of its line, so what is typed there becomes part of it.
  const end = item.kind === "comment" ? item.to + 1 : item.to;
  const outside =
    to < item.from || from > item.to || (from === to && (from === item.from || from === end));
  if (outside) return true;
  if (item.kind === "style") return true;
  if (item.kind === "wrap" || item.kind === "footnote")
    return from >= item.contentFrom && to <= item.contentTo;
  return false;
}

function mapRange(range: Range, changes: ChangeDesc): Range {
  return { from: changes.mapPos(range.from, -1), to: changes.mapPos(range.to, 1) };
}

/** The item moved through changes that leave its markup alone; null when they removed it. */
export function mapItem(item: VisualItem, changes: ChangeDesc): VisualItem | null {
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

const startsFrom = (item: VisualItem, position: number) => item.from >= position;
const startsAfter = (item: VisualItem, position: number) => item.from > position;

/** Items longer than this, such as a declaration's reach over a whole group, are listed apart. */
const LONG_ITEM = 2000;

/**
 * The items of a text, as a walk found them in an earlier text and moved through the edits since.
 * A keystroke moves no item: those behind its place are moved when read, and only the ones
 * asked for, since a view asks for those in sight.
 */
export class ItemList {
  #all: readonly VisualItem[] | null;

  private constructor(
    private readonly base: readonly VisualItem[],
    /** The indices of the long items of `base`, which may reach far beyond their start. */
    private readonly long: readonly number[],
    /** `base` up to here stands before every edit. */
    private readonly kept: number,
    /** From the walked text to this one. */
    private readonly changes: ChangeDesc | null,
  ) {
    this.#all = changes ? null : base;
  }

  static of(items: readonly VisualItem[]): ItemList {
    const long = items.flatMap((item, index) => (item.to - item.from > LONG_ITEM ? [index] : []));
    return new ItemList(items, long, items.length, null);
  }

  get all(): readonly VisualItem[] {
    return (this.#all ??= this.#moved(this.base.keys()));
  }

  /** The items that reach into `from`..`to`, ends included, in order. */
  within(from: number, to: number): VisualItem[] {
    const back = this.changes?.invertedDesc;
    const [walkedFrom, walkedTo] = back ? [back.mapPos(from, -1), back.mapPos(to, 1)] : [from, to];
    const { base } = this;
    const first = firstIndex(base, startsFrom, walkedFrom - LONG_ITEM);
    const end = firstIndex(base, startsAfter, walkedTo);
    const reaching = this.long.filter((index) => index < first && base[index].to >= walkedFrom);
    const near = Array.from({ length: end - first }, (_, at) => first + at);
    return this.#moved([...reaching, ...near]).filter((item) => item.to >= from && item.from <= to);
  }

  /**
   * The index of the first item of `base` that ends at or after `position`: one that starts
   * there or later, one shortly before that reaches it, or a long one.
   */
  #firstReaching(position: number): number {
    const { base } = this;
    let found = firstIndex(base, startsFrom, position);
    const near = firstIndex(base, startsFrom, position - LONG_ITEM, 0, found);
    for (let index = near; index < found; index++)
      if (base[index].to >= position) {
        found = index;
        break;
      }
    const long = this.long.find((index) => index < found && base[index].to >= position);
    return long ?? found;
  }

  /** The items of `base` at these indices, as they stand now; none that an edit removed. */
  #moved(indices: Iterable<number>): VisualItem[] {
    const moved: VisualItem[] = [];
    for (const index of indices) {
      const item = this.base[index];
      const placed = index < this.kept || !this.changes ? item : mapItem(item, this.changes);
      if (placed) moved.push(placed);
    }
    return moved;
  }

  /**
   * The list after `changes`, or null when only a new walk can tell its items. `inserted` are
   * the changed stretches of the old text, `oldDoc` that text.
   */
  movedBy(
    changes: ChangeDesc,
    inserted: readonly { fromA: number; toA: number; text: string }[],
    oldDoc: Text,
  ): ItemList | null {
    for (const { fromA, toA, text } of inserted) {
      if (!INERT.test(text) || !INERT.test(oldDoc.sliceString(fromA, toA))) return null;
      if (opensCommand(oldDoc, fromA)) return null;
      if (this.within(fromA, toA).some((item) => !keeps(item, fromA, toA))) return null;
    }
    // The items before the first edit stand where they stood in the walked text too, so those
    // before `kept` are found there as they are now.
    const first = inserted.reduce((least, { fromA }) => Math.min(least, fromA), Infinity);
    const kept = Math.min(this.kept, this.#firstReaching(first));
    const all = this.changes ? this.changes.composeDesc(changes) : changes;
    return new ItemList(this.base, this.long, kept, all);
  }
}
