import { describe, expect, it } from "vitest";
import { sameValue } from "./same-value";

const title = () => "";

describe("sameValue", () => {
  it.each([
    ["equal records", { a: 1, b: [2, { c: "x" }] }, { b: [2, { c: "x" }], a: 1 }, true],
    ["a member more", { a: 1 }, { a: 1, b: undefined }, false],
    ["another number deep inside", { a: [1, { b: 2 }] }, { a: [1, { b: 3 }] }, false],
    ["maps with equal entries", new Map([["k", { n: 1 }]]), new Map([["k", { n: 1 }]]), true],
    ["maps with another value", new Map([["k", { n: 1 }]]), new Map([["k", { n: 2 }]]), false],
    ["maps with another key", new Map([["k", 1]]), new Map([["j", 1]]), false],
    ["sets of the same", new Set(["a", "b"]), new Set(["b", "a"]), true],
    ["sets that differ", new Set(["a"]), new Set(["b"]), false],
    ["an array and a record", [1], { 0: 1 }, false],
    ["a map and a record", new Map(), {}, false],
    ["the same function", { title }, { title }, true],
    ["two functions alike", { f: () => 1 }, { f: () => 1 }, false],
    ["null and a record", null, {}, false],
  ])("tells %s", (_case, a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
  });
});
