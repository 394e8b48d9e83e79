// Which lines of a text drawn in visual mode disappear, which shrink to a gap, and where the
// comments of the lines that disappear are shown instead.

import {
  firstRangeAfter,
  firstRangeStartingAfter,
  mergeRanges,
  overlaps,
  rangeAt,
  type Range,
} from "../scan/ranges";
import { commentStart } from "../scan/comments";
import type { ItemOf, VisualItem } from "./items";

/** A text by lines, numbered from 1, as the editor's document gives them. */
export interface Lines {
  readonly lines: number;
  line(number: number): { from: number; to: number; text: string };
  lineAt(position: number): { from: number; to: number; number: number };
  sliceString(from: number, to: number): string;
}

export interface Gap {
  /** The line's start. */
  from: number;
  /** In em. */
  height: number;
  page: boolean;
}

/** The comments of hidden lines, shown at the end of a visible line. */
export interface Note {
  /** The end of the line that shows it. */
  at: number;
  texts: string[];
  /** The hidden lines it speaks for, from the first one's start to the last one's end. */
  open: Range;
  /** Where the cursor goes when the note is opened: just after the first comment's `%`. */
  caret: number;
  /** The comment that ends the note's own line, which the note takes in while it is not edited. */
  tail: (Range & { text: string }) | null;
}

export interface LineLayout {
  /**
   * Each run of hidden lines, from the end of the visible line before it (0 at the start) to the
   * start of the visible line after it (the last line's end at the end).
   */
  folds: Range[];
  /** The same runs, from the first hidden line's start to the last one's end. */
  runs: Range[];
  gaps: Gap[];
  /** The starts of heading lines that follow other text, and get room above them. */
  headings: number[];
  notes: Note[];
  /** The line breaks within paragraphs that show as a blank, joining their lines on screen. */
  joins: number[];
  /** The comments after text whose line another layer draws, hidden and told by a note. */
  orphans: Range[];
}

export interface LayoutOptions {
  /** Stretches that other layers draw: their lines always show. */
  spans: readonly Range[];
  /** Whether the user works on the line `from`..`to`, so that it shows as it is. */
  opened: (from: number, to: number) => boolean;
  /** Where a search found matches: the markup they reach into shows. */
  found?: readonly Range[];
  /**
   * Lays out only the lines that reach into this stretch, whose items are all that `items` needs
   * to hold; the lines around it show as they are.
   */
  within?: Range;
}

const GAP_EFFECTS = new Set(["space", "fill", "page", "break"]);
const HIDDEN_EFFECTS = new Set(["hide", ...GAP_EFFECTS]);
const PAGE_EM = 1.6;
const GAP_EM = 0.9;

/**
 * What visual mode hides of the text: markup, comments and layout commands; not the markup around
 * text that a search found a match in.
 */
function hiddenRanges(doc: Lines, items: readonly VisualItem[], found: readonly Range[]) {
  const hidden: Range[] = [];
  const seen = (range: Range) => found.some((match) => overlaps(match, range));
  for (const item of items) {
    if (item.kind === "wrap" && item.level === null) {
      const markup = [
        { from: item.from, to: item.contentFrom },
        { from: item.contentTo, to: item.to },
      ];
      hidden.push(...(found.length > 0 ? markup.filter((range) => !seen(range)) : markup));
    } else if (item.kind === "layout" && HIDDEN_EFFECTS.has(item.effect)) hidden.push(item);
    else if (item.kind === "comment") hidden.push(item);
    else if (
      item.kind === "glyph" &&
      !item.text &&
      doc.sliceString(item.from, item.from + 1) === "%"
    )
      hidden.push(item);
  }
  return mergeRanges(hidden.filter(({ from, to }) => from < to));
}

/** Walks sorted, disjoint ranges forwards, for positions that only grow. */
class Cursor<T extends Range> {
  private index = 0;
  constructor(private readonly ranges: readonly T[]) {}

  /** The range holding `position`, or null. */
  at(position: number): T | null {
    while (this.index < this.ranges.length && this.ranges[this.index].to <= position) this.index++;
    const range = this.ranges.at(this.index);
    return range && range.from <= position ? range : null;
  }

  /** Whether a range reaches into `from`..`to`, ends included. */
  touches(from: number, to: number): boolean {
    while (this.index < this.ranges.length && this.ranges[this.index].to < from) this.index++;
    const range = this.ranges.at(this.index);
    return range !== undefined && range.from <= to;
  }

  /** The ranges that start in `from`..`to`. */
  startingIn(from: number, to: number): T[] {
    while (this.index < this.ranges.length && this.ranges[this.index].from < from) this.index++;
    const found: T[] = [];
    for (let at = this.index; at < this.ranges.length && this.ranges[at].from < to; at++)
      found.push(this.ranges[at]);
    return found;
  }
}

/** Whether one of the sorted, disjoint `ranges` reaches into `from`..`to`, ends included. */
function touchesAny(ranges: readonly Range[], from: number, to: number): boolean {
  const range = ranges.at(firstRangeAfter(ranges, from - 1));
  return range !== undefined && range.from <= to;
}

function allHidden(line: { from: number; text: string }, hidden: Cursor<Range>): boolean {
  let at = 0;
  while (at < line.text.length) {
    if (/\s/.test(line.text[at])) {
      at++;
      continue;
    }
    const range = hidden.at(line.from + at);
    if (!range) return false;
    at = range.to - line.from;
  }
  return true;
}

function gapOf(layouts: readonly ItemOf<"layout">[], source: (item: Range) => string): Gap | null {
  let sum = 0;
  let lineBreak = 0;
  let page = false;
  for (const item of layouts) {
    if (item.effect === "space" || item.effect === "fill") sum += item.size;
    if (item.effect === "break" || source(item).startsWith("\\\\"))
      lineBreak = Math.max(lineBreak, item.size);
    if (item.effect === "page") page = true;
  }
  if (sum + lineBreak <= 0 && !page) return null;
  const height = Math.max(sum + lineBreak, page ? PAGE_EM : GAP_EM);
  return { from: 0, height: Math.round(height * 100) / 100, page };
}

/** Lays out the lines of `doc`, whose visual items are `items`. */
export function layLines(
  doc: Lines,
  items: readonly VisualItem[],
  { spans, opened, found = [], within }: LayoutOptions,
): LineLayout {
  const first = within ? doc.lineAt(within.from).number : 1;
  const last = within ? doc.lineAt(within.to).number : doc.lines;
  const hidden = new Cursor(hiddenRanges(doc, items, found));
  const spanned = new Cursor(spans);
  const layouts = items.filter(
    (item): item is ItemOf<"layout"> => item.kind === "layout" && GAP_EFFECTS.has(item.effect),
  );
  const comments = items.filter(
    (item): item is ItemOf<"comment"> => item.kind === "comment" && item.line,
  );
  const headingStarts = new Set(
    items.flatMap((item) => (item.kind === "wrap" && item.level !== null ? item.from : [])),
  );
  const layoutCursor = new Cursor(layouts);

  const folded = new Set<number>();
  const gaps: Gap[] = [];
  const headings: number[] = [];
  const blankInSpan = new Set<number>();
  for (let number = first; number <= last; number++) {
    const line = doc.line(number);
    const blank = line.text.trim() === "";
    const inSpan = spanned.touches(line.from, line.to);
    if (blank && inSpan) blankInSpan.add(number);
    if (blank || inSpan || opened(line.from, line.to) || !allHidden(line, hidden)) continue;
    const gap = gapOf(layoutCursor.startingIn(line.from, line.to), ({ from, to }) =>
      doc.sliceString(from, to),
    );
    if (gap) gaps.push({ ...gap, from: line.from });
    else folded.add(number);
  }

  // Before a stretch in the middle of the text there is text.
  let seen = first > 1;
  let pending: number | null = null;
  for (let number = first; number <= last; number++) {
    if (folded.has(number)) continue;
    const line = doc.line(number);
    if (line.text.trim() === "") {
      if (blankInSpan.has(number) || opened(line.from, line.to)) pending = number;
      else if (!seen || pending !== null) folded.add(number);
      else pending = number;
      continue;
    }
    const start = line.from + (/^\s*/.exec(line.text)?.[0].length ?? 0);
    if (headingStarts.has(start)) {
      if (pending !== null && !blankInSpan.has(pending)) folded.add(pending);
      if (seen) headings.push(line.from);
    }
    seen = true;
    pending = null;
  }

  const folds: Range[] = [];
  const runs: Range[] = [];
  const notes: Note[] = [];
  const gapStarts = new Set(gaps.map((gap) => gap.from));
  const visible = (number: number) => {
    const line = doc.line(number);
    if (folded.has(number) || gapStarts.has(line.from) || line.text.trim() === "") return false;
    return !touchesAny(spans, line.from, line.to);
  };
  /** The nearest visible line after line `number`, or failing that before it. */
  const anchorNear = (number: number, last = number): number | null => {
    let anchor = last + 1;
    while (anchor <= doc.lines && !visible(anchor)) anchor++;
    if (anchor > doc.lines) for (anchor = number - 1; anchor >= 1 && !visible(anchor);) anchor--;
    return anchor < 1 ? null : anchor;
  };
  const sortedFolded = [...folded].sort((a, b) => a - b);
  for (let index = 0; index < sortedFolded.length;) {
    const first = sortedFolded[index];
    let last = first;
    while (sortedFolded[index + 1] === last + 1) last = sortedFolded[++index];
    index++;
    const run = { from: doc.line(first).from, to: doc.line(last).to };
    runs.push(run);
    folds.push({
      from: first > 1 ? doc.line(first - 1).to : 0,
      to: last < doc.lines ? doc.line(last + 1).from : run.to,
    });
    const said = comments.filter((comment) => comment.from >= run.from && comment.to <= run.to);
    const texts = said.flatMap((comment) => comment.text || []);
    if (texts.length === 0) continue;
    const anchor = anchorNear(first, last);
    if (anchor === null) continue;
    const at = doc.line(anchor).to;
    notes.push({ at, texts, open: run, caret: said[0].from + 1, tail: null });
  }
  const afterText = items.filter(
    (item): item is ItemOf<"comment"> => item.kind === "comment" && !item.line,
  );
  // The comments of gap lines, and those after text that another layer draws, are told by the
  // note of the nearest visible line, before what it tells of hidden lines.
  const orphans: Range[] = [];
  const strays: Note[] = [];
  const tell = ({ from, text }: { from: number; text: string }) => {
    const line = doc.lineAt(from);
    const anchor = text ? anchorNear(line.number) : null;
    if (anchor === null) return;
    const open = { from: line.from, to: line.to };
    strays.push({ at: doc.line(anchor).to, texts: [text], open, caret: from + 1, tail: null });
  };
  for (const comment of afterText) {
    const line = doc.lineAt(comment.from);
    const orphan = !gapStarts.has(line.from) && spannedBefore(doc, spans, line.from, comment.from);
    if (!orphan && !gapStarts.has(line.from)) continue;
    if (orphan) orphans.push({ from: comment.from, to: comment.to });
    tell(comment);
  }
  for (const comment of spanTails(doc, spans)) tell(comment);
  const joins = joinedLines(doc, items, { spans, opened }, folded, gaps);
  const joined = joinNotes([...strays, ...notes]);
  for (const note of joined) note.tail = lineTail(doc, afterText, note.at, opened);
  return { folds, runs, gaps, headings, notes: joined, joins, orphans };
}

/**
 * The comments that end the last lines of stretches another layer draws, after what it draws:
 * that layer hides them with the line.
 */
function spanTails(doc: Lines, spans: readonly Range[]): { from: number; text: string }[] {
  const tails: { from: number; text: string }[] = [];
  for (const span of spans) {
    const line = doc.line(doc.lineAt(span.to).number);
    if (span.to < line.to || span.from > line.from) continue;
    const comment = commentStart(line.text);
    if (comment < 0 || !line.text.slice(0, comment).trim()) continue;
    tails.push({ from: line.from + comment, text: line.text.slice(comment + 1).trim() });
  }
  return tails;
}

/** Whether the text of `from`..`to` is all blank or drawn by another layer, and not all blank. */
function spannedBefore(doc: Lines, spans: readonly Range[], from: number, to: number): boolean {
  const text = doc.sliceString(from, to);
  let drawn = false;
  for (let at = 0; at < text.length; at++) {
    if (/\s/.test(text[at])) continue;
    const span = rangeAt(spans, from + at);
    if (!span) return false;
    drawn = true;
    at = span.to - from - 1;
  }
  return drawn;
}

/**
 * The comment with text on the line that ends at `end`, unless the user works there. `comments`
 * are the comments after text, in order.
 */
function lineTail(
  doc: Lines,
  comments: readonly ItemOf<"comment">[],
  end: number,
  opened: LayoutOptions["opened"],
): Note["tail"] {
  const line = doc.lineAt(end);
  if (opened(line.from, line.to)) return null;
  const before = firstRangeStartingAfter(comments, line.to);
  const tail = before > 0 ? comments[before - 1] : null;
  if (!tail?.text || tail.from < line.from) return null;
  return { from: tail.from, to: tail.to, text: tail.text };
}

/**
 * The line breaks that join lines of one paragraph, as TeX does, where neither line is hidden,
 * shrunk to a gap, opened by the user or drawn by another layer.
 */
function joinedLines(
  doc: Lines,
  items: readonly VisualItem[],
  { spans, opened }: LayoutOptions,
  folded: ReadonlySet<number>,
  gaps: readonly Gap[],
): number[] {
  const gapStarts = new Set(gaps.map((gap) => gap.from));
  const spanned = new Cursor(spans);
  const stays = (number: number) => {
    const line = doc.line(number);
    return folded.has(number) || gapStarts.has(line.from) || opened(line.from, line.to);
  };
  const joins: number[] = [];
  for (const item of items) {
    if (item.kind !== "glyph" || item.to !== item.from + 1 || item.text !== " ") continue;
    const line = doc.lineAt(item.from);
    if (line.to !== item.from || line.number >= doc.lines) continue;
    if (spanned.touches(item.from, item.to) || stays(line.number) || stays(line.number + 1))
      continue;
    joins.push(item.from);
  }
  return joins;
}

/** Notes shown at the same line become one. */
function joinNotes(notes: readonly Note[]): Note[] {
  const byLine = new Map<number, Note>();
  for (const note of notes) {
    const known = byLine.get(note.at);
    if (!known) byLine.set(note.at, { ...note, texts: [...note.texts] });
    else {
      known.texts.push(...note.texts);
      known.open = {
        from: Math.min(known.open.from, note.open.from),
        to: Math.max(known.open.to, note.open.to),
      };
      known.caret = Math.min(known.caret, note.caret);
    }
  }
  return [...byLine.values()].sort((a, b) => a.at - b.at);
}
