import type { DiffLine, FileDiff } from "@/bridge/git";
import { diffLines } from "@/kit/line-diff";

/** A piece of a line's text, marked when it changed. */
export interface Segment {
  text: string;
  changed: boolean;
}

export interface DiffLineRow {
  kind: "added" | "context" | "removed";
  old: number | null;
  new: number | null;
  text: string;
  segments: Segment[] | null;
}

/** Unchanged lines that are not shown. */
export interface DiffGapRow {
  kind: "gap";
  count: number;
}

export type DiffViewRow = DiffLineRow | DiffGapRow;

const LONGEST_MARKED_LINE = 2_000;
const TOKEN_LIMITS = { maxLines: 4_000, maxEdits: 400 };
const LEAST_SHARED = 0.4;

/** The rows that the diff view draws, with word marks for changed lines that pair up. */
export function diffRows({ hunks }: FileDiff): DiffViewRow[] {
  const rows: DiffViewRow[] = [];
  let previousEnd = 0;
  for (const hunk of hunks) {
    const before = hunk.oldLines === 0 ? hunk.oldStart : hunk.oldStart - 1;
    const gap = before - previousEnd;
    if (gap > 0) rows.push({ kind: "gap", count: gap });
    previousEnd = hunk.oldLines === 0 ? hunk.oldStart : hunk.oldStart + hunk.oldLines - 1;

    const { lines } = hunk;
    for (let index = 0; index < lines.length;) {
      const line = lines[index];
      if (line.kind !== "removed") {
        rows.push({ ...line, segments: null });
        index++;
        continue;
      }
      const removedEnd = runEnd(lines, index, "removed");
      const addedEnd = runEnd(lines, removedEnd, "added");
      const removed = lines.slice(index, removedEnd);
      const added = lines.slice(removedEnd, addedEnd);
      if (removed.length === added.length) {
        const marks = removed.map((old, at) => pairMarks(old.text, added[at].text));
        removed.forEach((old, at) => rows.push(markedRow(old, () => marks[at]()?.before)));
        added.forEach((now, at) => rows.push(markedRow(now, () => marks[at]()?.after)));
      } else {
        for (const unpaired of [...removed, ...added]) rows.push({ ...unpaired, segments: null });
      }
      index = addedEnd;
    }
  }
  return rows;
}

/** The word marks of a pair, worked out when first asked: a long diff shows few rows at once. */
function pairMarks(before: string, after: string): () => ReturnType<typeof wordSegments> {
  let marks: ReturnType<typeof wordSegments> | undefined;
  return () => (marks === undefined ? (marks = wordSegments(before, after)) : marks);
}

function markedRow(line: DiffLine, segments: () => Segment[] | undefined): DiffLineRow {
  const { kind, old, text } = line;
  return {
    kind,
    old,
    new: line.new,
    text,
    get segments() {
      return segments() ?? null;
    },
  };
}

/** The rows in blocks of `size`, which the view draws once they come near the screen. */
export function rowBlocks<Row>(rows: readonly Row[], size: number): Row[][] {
  const blocks: Row[][] = [];
  for (let start = 0; start < rows.length; start += size) {
    blocks.push(rows.slice(start, start + size));
  }
  return blocks;
}

function runEnd(lines: readonly { kind: string }[], from: number, kind: string): number {
  let end = from;
  while (end < lines.length && lines[end].kind === kind) end++;
  return end;
}

/** Runs of blanks, runs of word characters of any script, and every other single character. */
export function wordTokens(text: string): string[] {
  return text.match(/\s+|[\p{L}\p{N}\p{M}_]+|[^]/gu) ?? [];
}

/** The changed words of two versions of a line; null when they are too long or too different. */
export function wordSegments(
  before: string,
  after: string,
): { before: Segment[]; after: Segment[] } | null {
  if (before.length > LONGEST_MARKED_LINE || after.length > LONGEST_MARKED_LINE) return null;
  const steps = diffLines(wordTokens(before), wordTokens(after), TOKEN_LIMITS);
  if (!steps) return null;
  const sides = { before: [] as Segment[], after: [] as Segment[] };
  let shared = 0;
  for (const step of steps) {
    if (step.kind === "same") {
      shared += step.text.length;
      append(sides.before, step.text, false);
      append(sides.after, step.text, false);
    } else {
      append(step.kind === "removed" ? sides.before : sides.after, step.text, true);
    }
  }
  const longer = Math.max(before.length, after.length, 1);
  return shared < LEAST_SHARED * longer ? null : sides;
}

function append(segments: Segment[], text: string, changed: boolean): void {
  const last = segments.at(-1);
  if (last?.changed === changed) last.text += text;
  else segments.push({ text, changed });
}

/** The number of added and of removed lines. */
export function lineCounts({ hunks }: FileDiff): { added: number; removed: number } {
  let added = 0;
  let removed = 0;
  for (const line of hunks.flatMap((hunk) => hunk.lines)) {
    if (line.kind === "added") added++;
    if (line.kind === "removed") removed++;
  }
  return { added, removed };
}

export function isDeletion({ hunks }: FileDiff): boolean {
  return hunks.length > 0 && hunks.every((hunk) => hunk.newStart === 0 && hunk.newLines === 0);
}
