// Typing and copying where visual mode hides the markup of a command around text, such as the
// `\textbf{` and `}` around a bold word: edits keep that markup whole, copies take it along.

import type { Range } from "../scan/ranges";

export interface Wrap extends Range {
  contentFrom: number;
  contentTo: number;
}

export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

export interface KeptMarkup {
  changes: TextChange[];
  /** Where the cursor goes, before the changes; `after` puts it behind what they insert there. */
  cursor: { at: number; after: boolean };
}

function markupOf(wrap: Wrap): Range[] {
  return [
    { from: wrap.from, to: wrap.contentFrom },
    { from: wrap.contentTo, to: wrap.to },
  ];
}

/** The parts of `from`..`to` outside `taken`, which is sorted. */
function outside({ from, to }: Range, taken: readonly Range[]): Range[] {
  const parts: Range[] = [];
  let at = from;
  for (const range of taken) {
    if (range.to <= at || range.from >= to) continue;
    if (range.from > at) parts.push({ from: at, to: range.from });
    at = Math.max(at, range.to);
  }
  if (at < to) parts.push({ from: at, to });
  return parts;
}

/** Where text goes that would land in markup: inside the content next to it. */
function intoContent(wraps: readonly Wrap[], position: number): number {
  for (const wrap of wraps) {
    if (position > wrap.from && position < wrap.contentFrom) return wrap.contentFrom;
    if (position > wrap.contentTo && position < wrap.to) return wrap.contentTo;
  }
  return position;
}

/**
 * Rewrites one change so that it leaves the markup of every wrap that it doesn't take whole
 * untouched: the text goes into the first stretch it may change, the markup in between stays.
 * A wrap whose content the change empties loses its markup, unless the cursor ends at its start.
 * Null when the change touches no markup.
 */
export function keepMarkup(wraps: readonly Wrap[], change: TextChange): KeptMarkup | null {
  const cut = wraps.filter(
    (wrap) =>
      change.from < wrap.to &&
      change.to > wrap.from &&
      !(change.from <= wrap.from && change.to >= wrap.to) &&
      markupOf(wrap).some((markup) => change.from < markup.to && change.to > markup.from),
  );
  if (cut.length === 0) return null;
  const taken = cut.flatMap(markupOf).sort((a, b) => a.from - b.from);
  const stretches = outside(change, taken);
  const first = stretches.at(0) ?? {
    from: intoContent(cut, change.from),
    to: intoContent(cut, change.from),
  };
  const changes: TextChange[] = [
    { ...first, insert: change.insert },
    ...stretches.slice(1).map((stretch) => ({ ...stretch, insert: "" })),
  ];
  const cursor = change.insert
    ? { at: first.to, after: true }
    : { at: change.to === first.to ? first.to : first.from, after: false };
  for (const wrap of cut) {
    const emptied = changes.some(
      (part) => part.from <= wrap.contentFrom && part.to >= wrap.contentTo && !part.insert,
    );
    const typedInto = changes.some(
      (part) => part.insert && part.from >= wrap.contentFrom && part.from <= wrap.contentTo,
    );
    if (!emptied || typedInto || cursor.at === wrap.contentFrom) continue;
    changes.push(...markupOf(wrap).map((markup) => ({ ...markup, insert: "" })));
  }
  return { changes: joinTouching(changes), cursor };
}

function joinTouching(changes: readonly TextChange[]): TextChange[] {
  const sorted = [...changes].sort((a, b) => a.from - b.from || a.to - b.to);
  const joined: TextChange[] = [];
  for (const change of sorted) {
    const last = joined.at(-1);
    if (last && !last.insert && !change.insert && change.from <= last.to)
      last.to = Math.max(last.to, change.to);
    else if (last && change.from < last.to) continue;
    else joined.push({ ...change });
  }
  return joined;
}

/**
 * The copy of `from`..`to` with its markup balanced: the opening markup of each wrap that it
 * starts inside and leaves goes in front, outermost first, and the closing markup of each wrap
 * that it enters and ends inside goes behind, innermost first.
 */
export function balancedCopy(text: string, wraps: readonly Wrap[], { from, to }: Range): string {
  const outerFirst = [...wraps].sort((a, b) => a.from - b.from || b.to - a.to);
  const before = outerFirst
    .filter((wrap) => from > wrap.from && from <= wrap.contentTo && to >= wrap.to)
    .map((wrap) => text.slice(wrap.from, Math.min(from, wrap.contentFrom)))
    .join("");
  const after = outerFirst
    .filter((wrap) => from <= wrap.from && to >= wrap.contentFrom && to < wrap.to)
    .reverse()
    .map((wrap) => text.slice(Math.max(to, wrap.contentTo), wrap.to))
    .join("");
  return before + text.slice(from, to) + after;
}
