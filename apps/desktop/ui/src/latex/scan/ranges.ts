import { firstIndex } from "./sorted";

/** A stretch of text, from `from` up to but not including `to`. */
export interface Range {
  from: number;
  to: number;
}

/** Whether `a` and `b` share a character. */
export function overlaps(a: Range, b: Range): boolean {
  return a.from < b.to && a.to > b.from;
}

/** The ranges sorted, with those that touch or overlap joined. */
export function mergeRanges(ranges: readonly Range[]): Range[] {
  const merged: Range[] = [];
  for (const { from, to } of [...ranges].sort((a, b) => a.from - b.from)) {
    const last = merged.at(-1);
    if (last && from <= last.to) last.to = Math.max(last.to, to);
    else merged.push({ from, to });
  }
  return merged;
}

const endsAfter = (range: Range, position: number) => range.to > position;
const startsAfter = (range: Range, position: number) => range.from > position;

/** The index of the first of the sorted, disjoint `ranges` that ends after `position`. */
export function firstRangeAfter(ranges: readonly Range[], position: number): number {
  return firstIndex(ranges, endsAfter, position);
}

/** The index of the first of the sorted, disjoint `ranges` that starts after `position`. */
export function firstRangeStartingAfter(ranges: readonly Range[], position: number): number {
  return firstIndex(ranges, startsAfter, position);
}

/** The one of the sorted, disjoint `ranges` that holds the character at `position`. */
export function rangeAt<T extends Range>(ranges: readonly T[], position: number): T | null {
  const range = ranges.at(firstRangeAfter(ranges, position));
  return range && range.from <= position ? range : null;
}

/** Replaces the sorted, disjoint `ranges` by blanks. Offsets and line breaks stay. */
export function blankRanges(text: string, ranges: readonly Range[]): string {
  let result = "";
  let copied = 0;
  for (const { from, to } of ranges) {
    const blanks = text.slice(from, to).replace(/[^\r\n]+/g, (run) => " ".repeat(run.length));
    result += text.slice(copied, from) + blanks;
    copied = to;
  }
  return result + text.slice(copied);
}
