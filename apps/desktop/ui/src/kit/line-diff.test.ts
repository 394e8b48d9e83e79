import { expect, it } from "vitest";
import { diffLines, foldUnchanged } from "./line-diff";

const LIMITS = { maxLines: 100, maxEdits: 100 };

/** The textbook way, as a second opinion. */
function longestCommonLength(a: string[], b: string[]): number {
  let row = Array<number>(b.length + 1).fill(0);
  for (const line of a) {
    const next = [0];
    b.forEach((other, j) => next.push(line === other ? row[j] + 1 : Math.max(row[j + 1], next[j])));
    row = next;
  }
  return row[b.length];
}

it("finds a shortest script that spells out both texts", () => {
  let seed = 1;
  const random = (below: number) => (seed = (seed * 48271) % 2147483647) % below;
  const lines = () => Array.from({ length: random(24) }, () => "abcd"[random(4)]);
  for (let round = 0; round < 500; round++) {
    const [before, after] = [lines(), lines()];
    const rows = diffLines(before, after, LIMITS)!;
    const side = (line: "oldLine" | "newLine") =>
      rows.filter((row) => row[line] !== null).map((row) => [row[line], row.text]);
    expect(side("oldLine")).toEqual(before.map((text, index) => [index + 1, text]));
    expect(side("newLine")).toEqual(after.map((text, index) => [index + 1, text]));
    const same = rows.filter(({ kind }) => kind === "same");
    expect(same).toHaveLength(longestCommonLength(before, after));
  }
});

it("gives up beyond its limits, and not before", () => {
  const diff = (limits: object) => diffLines([..."abc"], [..."axc"], { ...LIMITS, ...limits });
  expect(diff({ maxLines: 2 })).toBeNull();
  expect(diff({ maxEdits: 1 })).toBeNull();
  expect(diff({ maxLines: 3, maxEdits: 2 })?.[1]).toMatchObject({ kind: "removed", text: "b" });
});

it("folds the unchanged lines away from a change", () => {
  const rows = diffLines([..."x0123456789"], [..."0123456789y"], LIMITS)!;
  const shown = foldUnchanged(rows, 3).map((row) => ("count" in row ? `(${row.count})` : row.text));
  expect(shown.join("")).toBe("x012(4)789y");
});
