import { expect, test } from "vitest";
import { mergeThree, mergeTwo, resultText, type Resolution } from "./line-merge";

const all = (resolution: Resolution, ids: number) =>
  new Map(Array.from({ length: ids }, (_, id) => [id, resolution]));

test("changes that don't overlap are combined, each counted once", () => {
  const merge = mergeThree("a\nb\nc\nd\ne\n", "a\nB\nc\nd\ne\n", "a\nb\nc\nD\ne\n");
  expect([merge.conflicts, merge.autoMerged]).toEqual([0, 2]);
  expect(resultText(merge, new Map())).toBe("a\nB\nc\nD\ne\n");
});

test.each([
  ["neighbouring lines", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nC\n", ["b", "c"], ["B", "c"], ["b", "C"]],
  ["the same line", "a\nb\nc\n", "a\nX\nc\n", "a\nY\nc\n", ["b"], ["X"], ["Y"]],
])("changes to %s form one conflict", (_, base, ours, theirs, b, o, t) => {
  const merge = mergeThree(base, ours, theirs);
  expect(merge.conflicts).toBe(1);
  expect(merge.chunks.find((chunk) => chunk.kind === "conflict")).toEqual({
    kind: "conflict",
    id: 0,
    base: b,
    ours: o,
    theirs: t,
  });
});

test.each<[Resolution, string | null]>([
  [{ kind: "ours" }, "a\nX\nc\n"],
  [{ kind: "theirs" }, "a\nY\nc\n"],
  [{ kind: "oursFirst" }, "a\nX\nY\nc\n"],
  [{ kind: "theirsFirst" }, "a\nY\nX\nc\n"],
  [{ kind: "edit", lines: [] }, "a\nc\n"],
  [{ kind: "edit", lines: ["", "Z"] }, "a\n\nZ\nc\n"],
])("resolving a conflict with %j gives %j", (resolution, text) => {
  const merge = mergeThree("a\nb\nc\n", "a\nX\nc\n", "a\nY\nc\n");
  expect(resultText(merge, new Map())).toBeNull();
  expect(resultText(merge, all(resolution, 1))).toBe(text);
});

test("the same change on both sides is no conflict and no combination", () => {
  const merge = mergeThree("a\nb\n", "a\nB\n", "a\nB\n");
  expect([merge.conflicts, merge.autoMerged]).toEqual([0, 0]);
  expect(resultText(merge, new Map())).toBe("a\nB\n");
});

test("the final newline follows your text, or the incoming one when yours is empty", () => {
  const withoutNewline = mergeThree("a\nb", "a\nB", "a\nb\n");
  expect(resultText(withoutNewline, new Map())).toBe("a\nB");
  const emptied = mergeThree("a\n", "", "a\nb\n");
  expect(emptied.trailingNewline).toBe(true);
});

test("empty lines and line endings are lines like any other", () => {
  const merge = mergeThree("a\r\n\r\nb\r\n", "a\r\n\r\nB\r\n", "A\r\n\r\nb\r\n");
  expect(merge.conflicts).toBe(0);
  expect(resultText(merge, new Map())).toBe("A\r\n\r\nB\r\n");
});

test("two added files keep the lines they share and conflict on the rest", () => {
  const merge = mergeTwo("title\nmine\nend\n", "title\ntheirs\nend\n");
  expect(merge.chunks).toEqual([
    { kind: "stable", lines: ["title"] },
    { kind: "conflict", id: 0, base: null, ours: ["mine"], theirs: ["theirs"] },
    { kind: "stable", lines: ["end"] },
  ]);
  expect(resultText(merge, all({ kind: "theirs" }, 1))).toBe("title\ntheirs\nend\n");
});
