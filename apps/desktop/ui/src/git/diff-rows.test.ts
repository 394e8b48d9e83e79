import type { DiffHunk, DiffLine, FileDiff } from "@/bridge/git";
import { expect, test } from "vitest";
import { diffRows, isDeletion, lineCounts, rowBlocks, wordSegments } from "./diff-rows";

function line(kind: DiffLine["kind"], text: string, old: number | null, now: number | null) {
  return { kind, text, old, new: now };
}

function fileDiff(...hunks: DiffHunk[]): FileDiff {
  return { path: "a.tex", oldPath: null, binary: false, truncated: false, hunks };
}

function hunk(oldStart: number, oldLines: number, newStart: number, lines: DiffLine[]): DiffHunk {
  const newLines = lines.filter((each) => each.kind !== "removed").length;
  return { oldStart, oldLines, newStart, newLines, lines };
}

test("gaps count the old lines between hunks, and none precedes a hunk at line 1", () => {
  const rows = diffRows(
    fileDiff(
      hunk(1, 2, 1, [line("context", "a", 1, 1), line("removed", "b", 2, null)]),
      hunk(13, 1, 12, [line("context", "m", 13, 12), line("added", "n", null, 13)]),
    ),
  );
  expect(rows.map((row) => row.kind)).toEqual(["context", "removed", "gap", "context", "added"]);
  expect(rows[2]).toEqual({ kind: "gap", count: 10 });
});

test("an added word is marked with one blank on the new side only", () => {
  const marks = wordSegments("The quick fox", "The quick brown fox");
  expect(marks?.before).toEqual([{ text: "The quick fox", changed: false }]);
  const changed = marks?.after.filter((segment) => segment.changed).map(({ text }) => text);
  expect(changed).toHaveLength(1);
  expect(changed?.[0].trim()).toBe("brown");
  expect(changed?.[0]).toHaveLength("brown ".length);
});

test.each([
  ["lines that share too little", "alpha beta gamma", "delta epsilon zeta"],
  ["a line over 2,000 characters", "x".repeat(2_001), "x".repeat(2_000)],
])("%s get no marks", (_, before, after) => {
  expect(wordSegments(before, after)).toBeNull();
});

test("changed runs pair up only when they are the same length", () => {
  const uneven = diffRows(
    fileDiff(
      hunk(1, 3, 1, [
        line("removed", "one a", 1, null),
        line("removed", "two a", 2, null),
        line("removed", "three a", 3, null),
        line("added", "one b", null, 1),
        line("added", "two b", null, 2),
      ]),
    ),
  );
  expect(uneven.every((row) => row.kind === "gap" || row.segments === null)).toBe(true);

  const even = diffRows(
    fileDiff(
      hunk(1, 1, 1, [line("removed", "Dear all,", 1, null), line("added", "Dear both,", null, 1)]),
    ),
  );
  expect(even.map((row) => row.kind === "gap" || row.segments !== null)).toEqual([true, true]);
});

test("a deletion is a diff whose every hunk leaves nothing", () => {
  const deleted = fileDiff({ oldStart: 1, oldLines: 2, newStart: 0, newLines: 0, lines: [] });
  expect(isDeletion(deleted)).toBe(true);
  expect(isDeletion(fileDiff())).toBe(false);
  const counted = fileDiff(
    hunk(1, 1, 1, [
      line("removed", "a", 1, null),
      line("added", "b", null, 1),
      line("added", "c", null, 2),
    ]),
  );
  expect(lineCounts(counted)).toEqual({ added: 2, removed: 1 });
});

test("rows come in blocks of the given size, the last one holding the rest", () => {
  const rows = Array.from({ length: 5 }, (_, at) => at);
  expect(rowBlocks(rows, 2)).toEqual([[0, 1], [2, 3], [4]]);
  expect(rowBlocks([], 2)).toEqual([]);
});
