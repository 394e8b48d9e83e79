/**
 * A walk of a document's new version that takes up the walk of an earlier one: the items before
 * the paragraph of the first edit stay, the walk goes from there, and where it comes to a
 * paragraph that the earlier walk met in the same state, after the last edit, the earlier items
 * from there on are moved along instead of made again. A key in a long file then walks a few
 * paragraphs, and the rest of a text that the parse reached only later is walked once.
 */
import type { Range } from "../scan/ranges";
import { firstIndex } from "../scan/sorted";
import type { VisualItem } from "./items";
import { Traversal } from "./traversal";
import { endsBy, finishWalk, startWalk, type WalkOptions, type WalkRecord } from "./walk";
import type { WalkPlace } from "./walker";

/** A stretch of the walked text, `fromA`..`toA`, that is `fromB`..`toB` of the new one. */
export interface Edit {
  fromA: number;
  toA: number;
  fromB: number;
  toB: number;
}

function lineEnd(text: string, position: number): number {
  const end = text.indexOf("\n", position);
  return end < 0 ? text.length : end;
}

const placedFrom = (place: WalkPlace, position: number) => place.position >= position;

/** The index of the first place at or after `position`. */
function placeIndex(places: readonly WalkPlace[], position: number): number {
  return firstIndex(places, placedFrom, position);
}

/** The last place whose line lies wholly before `limit`, where the walk may take up. */
function startPlace(record: WalkRecord, limit: number): WalkPlace | null {
  for (let index = placeIndex(record.places, limit) - 1; index >= 0; index--) {
    const place = record.places[index];
    if (lineEnd(record.text, place.position) < limit) return place;
  }
  return null;
}

function shiftRange<Shifted extends Range>(range: Shifted, by: number): Shifted {
  return { ...range, from: range.from + by, to: range.to + by };
}

/** The item `by` characters further on. */
export function shiftItem(item: VisualItem, by: number): VisualItem {
  const moved = shiftRange(item, by);
  if ("contentFrom" in moved) {
    moved.contentFrom += by;
    moved.contentTo += by;
  }
  if (moved.kind === "wrap" && moved.option) moved.option = shiftRange(moved.option, by);
  if (moved.kind === "cite") moved.notes = moved.notes.map((note) => shiftRange(note, by));
  return moved;
}

/** The ranges of `ranges` that start at or after `from`, `by` characters further on. */
function rangesFrom(ranges: readonly Range[], from: number, by: number): Range[] {
  return ranges.filter((range) => range.from >= from).map((range) => shiftRange(range, by));
}

function sameRanges(a: readonly Range[], b: readonly Range[]): boolean {
  return (
    a.length === b.length &&
    a.every((range, at) => range.from === b[at].from && range.to === b[at].to)
  );
}

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  return a.size === b.size && [...a].every((key) => b.has(key));
}

/** A walk of an earlier version of the text, and the edits that lead from its text to the new one. */
export interface EarlierWalk {
  record: WalkRecord;
  edits: readonly Edit[];
}

/** Where a walk met a paragraph of `from` in the same state, found at `at` of its places. */
interface Join {
  from: EarlierWalk;
  found: WalkPlace;
  at: number;
}

/**
 * The walk of `text`, the walked text after `edits` (in order, none overlapping), taken up from
 * `record`; null when no paragraph before the first edit is known to start alike. Past the edits
 * the walk takes the items on from `record`, or from `older`, an earlier whole walk, where it
 * meets a paragraph that one of them met in the same state: a walk that went on to the end, as
 * an unclosed group makes it, is then no loss for the next one.
 */
export function walkOnFrom(
  record: WalkRecord,
  text: string,
  edits: readonly Edit[],
  options: WalkOptions & Required<Pick<WalkOptions, "tree">>,
  older: EarlierWalk | null = null,
): WalkRecord | null {
  if ((options.depth ?? 0) !== 0 || options.scope) return null;
  const complete = isWhole(record);
  if (edits.length === 0 && complete) return record;
  const first = edits.length > 0 ? edits[0].fromA : record.reached;
  const start = startPlace(record, Math.min(first, record.reached));
  // A tree that ends before the place would leave out what the earlier walk found there.
  if (!start || options.tree.length <= start.position) return null;
  const { walker, given } = startWalk(text, options);
  walker.goOnFrom(start, record.made.slice(0, start.items));
  // An earlier walk that ended with its tree has no place further on that it met alike.
  const joinable = [{ record, edits }, ...(older ? [older] : [])].filter((earlier) =>
    isWhole(earlier.record),
  );
  const metAlike = (from: EarlierWalk, place: WalkPlace): Join | null => {
    const shift = shiftAfter(from.edits);
    if (place.position <= afterEdits(from.edits) + 1) return null;
    const at = placeIndex(from.record.places, place.position - shift);
    const found = from.record.places.at(at);
    if (found?.position !== place.position - shift) return null;
    const alike =
      found.footnotes === place.footnotes &&
      found.definitions === place.definitions &&
      found.aliases === place.aliases &&
      sameSet(found.usedAcronyms, place.usedAcronyms) &&
      walker.readsAlike(from.record.walker) &&
      sameRanges(
        rangesFrom(from.record.given, found.position, shift),
        rangesFrom(given, place.position, 0),
      ) &&
      walker.conditionsFrom(place.position) === from.record.walker.conditionsFrom(found.position);
    return alike ? { from, found, at } : null;
  };
  const earlier = (place: WalkPlace): Join | null => {
    for (const from of joinable) {
      const join = metAlike(from, place);
      if (join) return join;
    }
    return null;
  };
  let joined: Join | null = null;
  const far = endsBy(options) ?? (() => false);
  const traversal = new Traversal(walker, given, options.claim ?? (() => false), {
    from: start.position,
    endsAt: (place) => (joined = earlier(place)) !== null || far(place),
  });
  traversal.foreign.push(...record.foreign.slice(0, start.foreign));
  traversal.walk(options.tree.cursor());
  const before = record.places.slice(0, placeIndex(record.places, start.position));
  const met = traversal.places;
  if (!traversal.endedAt || !joined) {
    const made = walker.items;
    return {
      text,
      made,
      given,
      foreign: traversal.foreign,
      places: [...before, ...met],
      walker,
      reached: traversal.endedAt?.position ?? Math.min(options.tree.length, text.length),
      items: finishWalk(walker, made, [...given, ...traversal.foreign]),
    };
  }
  const { from, found, at } = joined as Join;
  const taken = from.record;
  const shift = shiftAfter(from.edits);
  // The first paragraph past the edits, and past where this walk began, that the earlier one knew.
  const next = placeIndex(
    taken.places,
    Math.max(afterEdits(from.edits) + 2, start.position) - shift,
  );
  const end = traversal.endedAt;
  const made = [
    ...walker.items,
    ...taken.made.slice(found.items).map((item) => shiftItem(item, shift)),
  ];
  const foreign = [
    ...traversal.foreign,
    ...taken.foreign.slice(found.foreign).map((range) => shiftRange(range, shift)),
  ];
  const [items, foreigns] = [end.items - found.items, end.foreign - found.foreign];
  const later = taken.places.slice(at + 1).map((place) => ({
    ...place,
    position: place.position + shift,
    items: place.items + items,
    foreign: place.foreign + foreigns,
    styles: place.styles + end.styles - found.styles,
    inOrder: place.inOrder && end.inOrder,
    lastFrom: place.lastFrom + shift,
    lastTo: place.lastTo + shift,
  }));
  walker.styles += taken.walker.styles - found.styles;
  return {
    text,
    made,
    given,
    foreign,
    places: [...before, ...met, ...later],
    walker,
    reached: text.length,
    items: finishWalk(walker, made, [...given, ...foreign]),
    metAgain: at === next,
  };
}

/** How much further on the text after the last of `edits` stands. */
function shiftAfter(edits: readonly Edit[]): number {
  const last = edits.at(-1);
  return last ? last.toB - last.toA : 0;
}

/** Where the last of `edits` ends, in the new text. */
function afterEdits(edits: readonly Edit[]): number {
  return edits.at(-1)?.toB ?? 0;
}

function isWhole(record: WalkRecord): boolean {
  return record.reached >= record.text.length;
}
