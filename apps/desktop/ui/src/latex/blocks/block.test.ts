import paper from "@test/papers/field-notes.tex?raw";
import { describe, expect, it } from "vitest";
import { sameValue } from "@/kit/same-value";
import { type Block, sameBlock } from "./block";
import { readBlocks } from "./read-blocks";

/** Copies of `value`, each with one of its members changed, however deep it lies. */
function changedCopies(value: unknown): unknown[] {
  if (value === null) return [{ from: 0, to: 0, text: "" }];
  if (typeof value === "number") return [value + 1];
  if (typeof value === "string") return [`${value}x`];
  if (typeof value === "boolean") return [!value];
  if (Array.isArray(value)) {
    const longer = [...value, value[0] ?? "x"];
    return [
      longer,
      ...value.flatMap((item, index) =>
        changedCopies(item).map((changed) => value.with(index, changed)),
      ),
    ];
  }
  const record = value as Record<string, unknown>;
  return Object.keys(record).flatMap((key) =>
    changedCopies(record[key]).map((changed) => ({ ...record, [key]: changed })),
  );
}

describe("comparing blocks", () => {
  const blocks = readBlocks(paper);

  it("finds a block the same as its copy", () => {
    for (const block of blocks) expect(sameBlock(block, structuredClone(block))).toBe(true);
  });

  it("tells apart blocks that differ in any member, however deep", () => {
    let compared = 0;
    for (const block of blocks) {
      for (const changed of changedCopies(block) as Block[]) {
        expect(sameValue(block, changed)).toBe(false);
        expect(sameBlock(block, changed), JSON.stringify(changed)).toBe(false);
        compared++;
      }
    }
    expect(compared).toBeGreaterThan(500);
  });
});
