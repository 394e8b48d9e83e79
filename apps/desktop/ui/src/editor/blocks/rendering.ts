/** What drawing the blocks of a document results in. */
import type { ChangeDesc, EditorSelection } from "@codemirror/state";
import { Decoration, type DecorationSet, type EditorView } from "@codemirror/view";
import type { Block } from "@/latex/blocks/block";
import { firstRangeAfter, type Range } from "@/latex/scan/ranges";
import { firstIndex } from "@/latex/scan/sorted";
import { positionMover, type PositionMover } from "../position-mover";

/**
 * What becomes of a cursor that arrives at a hidden range: it steps over an `edge`, selects a
 * `select`, goes into the body of an `enter` and behind a `marker`, and stands on either side of
 * a `gap`. A `nest` and a `grid` have editors of their own.
 */
export type HiddenKind = "edge" | "select" | "enter" | "marker" | "gap" | "nest" | "grid";

export interface HiddenRange extends Range {
  kind: HiddenKind;
  /** The index of its block. */
  block: number;
  /** Takes an arrow key that arrives from above (`forward`) or below. False lets it pass. */
  focus?(view: EditorView, range: Range, forward: boolean): boolean;
}

/** Whether the range is a part of a line. All others are whole lines. */
export function isInline({ kind }: HiddenRange): boolean {
  return kind === "marker" || kind === "gap";
}

/** A question about the selection whose answer decided how something was drawn. */
export interface Watch extends Range {
  test: "covers" | "touches" | "holds";
  answer: boolean;
}

export interface Rendering {
  blocks: readonly Block[];
  /** By block: false where it shows as source or lies inside another one's widget. */
  drawn: readonly boolean[];
  /** What the heights of the whole text depend on: what hides or replaces text, and blocks. */
  decorations: DecorationSet;
  /**
   * The looks of lines and the widgets within them, which only the lines in view need: the editor
   * compares every decoration of a set it lays out by at every update.
   */
  inLines: DecorationSet;
  /** Sorted and disjoint. */
  hidden: readonly HiddenRange[];
  /** The lines that show as they are written, indentation included. Sorted and disjoint. */
  verbatim: readonly Range[];
  /** The lines of math that lose their indentation all the same. Sorted and disjoint. */
  unindented: readonly Range[];
  watches: readonly Watch[];
}

export const NOTHING_DRAWN: Rendering = {
  blocks: [],
  drawn: [],
  decorations: Decoration.none,
  inLines: Decoration.none,
  hidden: [],
  verbatim: [],
  unindented: [],
  watches: [],
};

export function answerOf(test: Watch["test"], range: Range, { main }: EditorSelection): boolean {
  if (test === "covers") return main.from <= range.from && main.to >= range.to;
  if (test === "holds") return main.from >= range.from && main.to <= range.to;
  return main.from <= range.to && main.to >= range.from;
}

/**
 * Text typed at either end of a range joins it, so no change may touch a hidden one. The first
 * `kept` items end before every change and stay as they are.
 */
function moved<Item extends Range>(items: readonly Item[], move: PositionMover, kept = 0): Item[] {
  const all = items.slice(0, kept);
  for (let index = kept; index < items.length; index++) {
    const item = items[index];
    const [from, to] = [move(item.from, -1), move(item.to, 1)];
    all.push(from === item.from && to === item.to ? item : { ...item, from, to });
  }
  return all;
}

/** `items`, sorted and disjoint, moved through changes that start at `start` or later. */
function movedSorted<Item extends Range>(
  items: readonly Item[],
  move: PositionMover,
  start: number,
): Item[] {
  return moved(items, move, firstRangeAfter(items, start - 1));
}

function changesStart(changes: ChangeDesc): number {
  let start = Infinity;
  changes.iterChangedRanges((fromA) => {
    start = Math.min(start, fromA);
  });
  return start;
}

/** The rendering after a change that made `blocks` of its blocks and touched no hidden range. */
export function mapRendering(
  rendering: Rendering,
  blocks: readonly Block[],
  changes: ChangeDesc,
): Rendering {
  const move = positionMover(changes);
  const start = changesStart(changes);
  return {
    blocks,
    drawn: rendering.drawn,
    decorations: rendering.decorations.map(changes),
    inLines: rendering.inLines.map(changes),
    hidden: movedSorted(rendering.hidden, move, start),
    verbatim: movedSorted(rendering.verbatim, move, start),
    unindented: movedSorted(rendering.unindented, move, start),
    // The watches nest, so they are not sorted by their ends.
    watches: moved(rendering.watches, move),
  };
}

const endsFrom = (span: Range, position: number) => span.to >= position;

/** The first of `spans`, sorted and disjoint, that reaches `from`..`to`, or -1. */
export function spanAt(spans: readonly Range[], from: number, to = from): number {
  const first = firstIndex(spans, endsFrom, from);
  return first < spans.length && spans[first].from <= to ? first : -1;
}

/** `all` without what starts in `spans`, and with `added` in its place, in the order of `from`. */
function spliced<Item extends Range>(
  all: readonly Item[],
  spans: readonly Range[],
  added: readonly Item[],
): Item[] {
  const kept = all.filter(({ from }) => spanAt(spans, from) < 0);
  const merged: Item[] = [];
  let at = 0;
  for (const item of kept) {
    while (at < added.length && added[at].from < item.from) merged.push(added[at++]);
    merged.push(item);
  }
  return merged.concat(added.slice(at));
}

/** `rendering` with `part` in the place of all that it drew in `spans`, sorted and disjoint. */
export function spliceRenderings(
  rendering: Rendering,
  spans: readonly Range[],
  part: Rendering,
): Rendering {
  if (spans.length === 0) return rendering;
  const pick = <Item extends Range>(of: (drawn: Rendering) => readonly Item[]) =>
    spliced(of(rendering), spans, of(part));
  return {
    blocks: rendering.blocks,
    drawn: part.drawn,
    decorations: splicedSet(rendering.decorations, spans, part.decorations),
    inLines: splicedSet(rendering.inLines, spans, part.inLines),
    hidden: pick((part) => part.hidden),
    verbatim: pick((part) => part.verbatim),
    unindented: pick((part) => part.unindented),
    watches: pick((part) => part.watches),
  };
}

/** `set` with `part` in the place of what it holds in `spans`, sorted and disjoint. */
function splicedSet(set: DecorationSet, spans: readonly Range[], part: DecorationSet) {
  const add = [];
  for (const cursor = part.iter(); cursor.value; cursor.next()) {
    add.push(cursor.value.range(cursor.from, cursor.to));
  }
  return set.update({
    filterFrom: spans[0].from,
    filterTo: spans[spans.length - 1].to,
    // What touches a span goes, as the span's part draws it anew.
    filter: (from, to) => spanAt(spans, from, to) < 0,
    add,
  });
}

/** `rendering` with `part` in the place of all that it drew in `span`. */
export function spliceRendering(rendering: Rendering, span: Range, part: Rendering): Rendering {
  return spliceRenderings(rendering, [span], part);
}
