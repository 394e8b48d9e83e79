/**
 * The line layout of a text laid out again only around what changed: between the nearest lines
 * before and after the change that show as text, whose layout depends on nothing past them, the
 * lines are laid out anew; the layout before stays and the layout after moves along.
 */
import { firstRangeAfter, type Range } from "../scan/ranges";
import { firstIndex } from "../scan/sorted";
import type { VisualItem } from "./items";
import {
  layLines,
  type Gap,
  type LayoutOptions,
  type LineLayout,
  type Lines,
  type Note,
} from "./line-layout";

/** How far from the change the lines that bound the stretch laid out again are looked for. */
const REACH = 400;

/** Where the items of two walks of a text differ, in the later text. */
export interface ItemChange {
  /** The later items differ from the earlier ones only within `from`..`to`. */
  from: number;
  to: number;
}

/** Whether `a`, `by` characters further on, is drawn alike by the line layout as `b`. */
function laidAlike(a: VisualItem, b: VisualItem, by: number): boolean {
  if (a.kind !== b.kind || a.from + by !== b.from || a.to + by !== b.to) return false;
  if (a.kind === "wrap" && b.kind === "wrap")
    return (
      a.level === b.level &&
      a.contentFrom + by === b.contentFrom &&
      a.contentTo + by === b.contentTo
    );
  if (a.kind === "layout" && b.kind === "layout") return a.effect === b.effect && a.size === b.size;
  if (a.kind === "comment" && b.kind === "comment") return a.text === b.text && a.line === b.line;
  if (a.kind === "glyph" && b.kind === "glyph") return a.text === b.text;
  return true;
}

/**
 * The stretch of the later text where `after` differs from `before` for the line layout, taking
 * in the text that `edits` changed; null when nothing differs. `edits` are the changed stretches,
 * `fromA`..`toA` of the earlier text being `fromB`..`toB` of the later one, in order.
 */
export function changedItems(
  before: readonly VisualItem[],
  after: readonly VisualItem[],
  edits: readonly { fromA: number; toA: number; fromB: number; toB: number }[],
): ItemChange | null {
  const shift = edits.reduce(
    (sum, edit) => sum + edit.toB - edit.toA - (edit.fromB - edit.fromA),
    0,
  );
  // Before the first edit both texts read alike, after the last one the later is `shift` on.
  const [head, tail] = [edits.at(0), edits.at(-1)];
  const limit = Math.min(before.length, after.length);
  let first = 0;
  while (
    first < limit &&
    (!head || (before[first].to <= head.fromA && after[first].to <= head.fromB)) &&
    laidAlike(before[first], after[first], 0)
  )
    first++;
  let [lastBefore, lastAfter] = [before.length - 1, after.length - 1];
  while (
    lastBefore >= first &&
    lastAfter >= first &&
    (!tail || (before[lastBefore].from >= tail.toA && after[lastAfter].from >= tail.toB)) &&
    laidAlike(before[lastBefore], after[lastAfter], shift)
  ) {
    lastBefore--;
    lastAfter--;
  }
  let from = Infinity;
  let to = -Infinity;
  const take = (low: number, high: number) => {
    from = Math.min(from, low);
    to = Math.max(to, high);
  };
  for (const edit of edits) take(edit.fromB, edit.toB);
  if (first < before.length && first <= lastBefore) {
    take(before[first].from, before[first].from);
    take(before[lastBefore].to + shift, before[lastBefore].to + shift);
  }
  if (first < after.length && first <= lastAfter) take(after[first].from, after[lastAfter].to);
  return from <= to ? { from: Math.max(0, from), to } : null;
}

/** Whether line `number` of `doc` shows as text in `layout`, a layout of the earlier text. */
function showsText(
  doc: Lines,
  number: number,
  layout: LineLayout,
  by: number,
  spans: readonly Range[],
): boolean {
  const line = doc.line(number);
  if (line.text.trim() === "") return false;
  const [from, to] = [line.from - by, line.to - by];
  const run = layout.runs.at(firstRangeAfter(layout.runs, from - 1));
  if (run && run.from <= from && to <= run.to) return false;
  if (layout.gaps.some((gap) => gap.from === from)) return false;
  const span = spans.at(firstRangeAfter(spans, line.from - 1));
  return !(span && span.from <= line.to);
}

function shiftRange<Shifted extends Range>(range: Shifted, by: number): Shifted {
  return { ...range, from: range.from + by, to: range.to + by };
}

function shiftNote(note: Note, by: number): Note {
  return {
    ...note,
    at: note.at + by,
    open: shiftRange(note.open, by),
    caret: note.caret + by,
    tail: note.tail && shiftRange(note.tail, by),
  };
}

/**
 * The layout of `doc` from `earlier`, the layout of the text before its change, where the items
 * changed only within `change` and every edit of the text lies within it too; `by` is how much
 * longer the text grew. `near` gives the items that reach into a stretch. Null when no lines that
 * bound the change safely lie near it, and the whole text is to be laid out.
 */
export function layLinesAgain(
  doc: Lines,
  earlier: LineLayout,
  change: ItemChange,
  by: number,
  near: (from: number, to: number) => readonly VisualItem[],
  options: LayoutOptions,
): LineLayout | null {
  const { spans } = options;
  let first = doc.lineAt(change.from).number - 1;
  const lowest = Math.max(1, first - REACH);
  while (first >= lowest && !showsText(doc, first, earlier, 0, spans)) first--;
  let last = doc.lineAt(Math.min(change.to, doc.line(doc.lines).to)).number + 1;
  const highest = Math.min(doc.lines, last + REACH);
  while (last <= highest && !showsText(doc, last, earlier, by, spans)) last++;
  if (first < lowest || last > highest) return null;
  const [start, end] = [doc.line(first), doc.line(last)];
  if (start.to >= change.from || end.from <= change.to) return null;
  // A note anchored to a line before what it tells of came from beyond the stretch.
  const fromBeyond = (note: Note, bound: number) => note.at <= bound && note.open.from > bound;
  const endBefore = end.to - by;
  if (earlier.notes.some((note) => note.at > start.to && fromBeyond(note, endBefore))) return null;
  const laid = layLines(doc, near(start.from, end.to), {
    ...options,
    within: { from: start.from, to: end.to },
  });
  if (laid.notes.some((note) => fromBeyond(note, end.to))) return null;
  // Each part of the layout belongs to a line, by where it stands: what lies between the bounds
  // comes from the stretch laid out again, what stood after it moves along. The lines that bound
  // the stretch show as before; the notes at the end one and the join after the start one are
  // the stretch's, since they depend on the lines within.
  const merge = <T>(
    before: readonly T[],
    within: readonly T[],
    standsFrom: (value: T, position: number) => boolean,
    move: (value: T) => T,
    [low, high]: [number, number],
  ) => mergedBy(before, within, standsFrom, move, low, high, by);
  const between: [number, number] = [start.to + 1, end.from];
  const moved = (at: number) => at + by;
  // Runs and folds go together, by index.
  const folds = earlier.runs.map((run, index) => ({ run, fold: earlier.folds[index] }));
  const laidFolds = laid.runs.map((run, index) => ({ run, fold: laid.folds[index] }));
  const foldsMerged = merge(
    folds,
    laidFolds,
    runFrom,
    ({ run, fold }) => ({ run: shiftRange(run, by), fold: shiftRange(fold, by) }),
    between,
  );
  const gapMoved = (gap: Gap) => ({ ...gap, from: gap.from + by });
  return {
    runs: foldsMerged.map(({ run }) => run),
    folds: foldsMerged.map(({ fold }) => fold),
    gaps: merge(earlier.gaps, laid.gaps, startsFrom, gapMoved, between),
    headings: merge(earlier.headings, laid.headings, atOrAfter, moved, [start.from + 1, end.from]),
    notes: merge(earlier.notes, laid.notes, noteFrom, (note) => shiftNote(note, by), [
      start.to + 1,
      end.to + 1,
    ]),
    joins: merge(earlier.joins, laid.joins, atOrAfter, moved, [start.to, end.to]),
    orphans: merge(earlier.orphans, laid.orphans, startsFrom, shiftBy(by), between),
  };
}

function shiftBy(by: number) {
  return (range: Range) => shiftRange(range, by);
}

// Where each part of a layout stands, as tests of standing at or after a position. They are made
// once, not for each layout, as the searches that use them run on every keystroke.
const startsFrom = (range: { from: number }, position: number) => range.from >= position;
const runFrom = ({ run }: { run: Range }, position: number) => run.from >= position;
const noteFrom = (note: Note, position: number) => note.at >= position;
const atOrAfter = (at: number, position: number) => at >= position;

/**
 * The values of `before` that stand before `low`, those of `within` from `low` to before `high`,
 * and those of `before` that stood at or after `high` in the earlier text, moved by `by`; each
 * sorted by where it stands, which `standsFrom` compares with a position.
 */
function mergedBy<T>(
  before: readonly T[],
  within: readonly T[],
  standsFrom: (value: T, position: number) => boolean,
  move: (value: T) => T,
  low: number,
  high: number,
  by: number,
): T[] {
  return [
    ...before.slice(0, firstIndex(before, standsFrom, low)),
    ...within.slice(firstIndex(within, standsFrom, low), firstIndex(within, standsFrom, high)),
    ...before.slice(firstIndex(before, standsFrom, high - by)).map(move),
  ];
}
