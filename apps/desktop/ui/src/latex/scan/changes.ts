import { withLineIfAlone } from "./lines";
import type { Range } from "./ranges";

/** One edit, in the shape the editor takes: no `to` inserts, no `insert` deletes. */
export interface Change {
  from: number;
  to?: number;
  insert?: string;
}

/**
 * Applies changes whose positions all refer to `text`. Insertions at one place keep their order
 * and come before a replacement that starts there.
 */
export function applyChanges(text: string, changes: readonly Change[]): string {
  const ordered = [...changes].sort(
    (a, b) => a.from - b.from || (a.to ?? a.from) - (b.to ?? b.from),
  );
  let result = "";
  let copied = 0;
  for (const { from, to = from, insert = "" } of ordered) {
    result += text.slice(copied, from) + insert;
    copied = Math.max(copied, to);
  }
  return result + text.slice(copied);
}

/** The smallest single change that turns `before` into `after`; null when they are equal. */
export function singleChange(before: string, after: string): Required<Change> | null {
  if (before === after) return null;
  const shorter = Math.min(before.length, after.length);
  let head = 0;
  while (head < shorter && before[head] === after[head]) head++;
  let tail = 0;
  while (tail < shorter - head && before.at(-1 - tail) === after.at(-1 - tail)) tail++;
  return { from: head, to: before.length - tail, insert: after.slice(head, after.length - tail) };
}

/** Deletes `range`, and its line with it when nothing else stands there. */
export function removeWithLine(text: string, range: Range): Required<Change> {
  return { ...withLineIfAlone(text, range), insert: "" };
}
