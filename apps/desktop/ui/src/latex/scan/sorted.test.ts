import { describe, expect, it } from "vitest";
import { firstIndex } from "./sorted";

const atLeast = (value: number, key: number) => value >= key;

describe("the first index at which a sorted list meets a test", () => {
  const list = [2, 4, 4, 4, 7, 9];
  it.each<[string, readonly number[], number, number, number | undefined, number]>([
    ["an empty list", [], 3, 0, undefined, 0],
    ["a key beyond every value", list, 10, 0, undefined, 6],
    ["a key before every value", list, 0, 0, undefined, 0],
    ["a key equal to the first value", list, 2, 0, undefined, 0],
    ["a key equal to the last value", list, 9, 0, undefined, 5],
    ["the first of equal values", list, 4, 0, undefined, 1],
    ["a key between values", list, 5, 0, undefined, 4],
    ["a list of one value that meets it", [3], 3, 0, undefined, 0],
    ["a list of one value that does not", [3], 4, 0, undefined, 1],
    ["a range that starts among equal values", list, 4, 2, undefined, 2],
    ["a range that starts past the first to meet it", list, 2, 3, undefined, 3],
    ["a range that ends before any meets it", list, 7, 0, 3, 3],
    ["a range within the list", list, 5, 1, 5, 4],
    ["an empty range", list, 0, 3, 3, 3],
  ])("%s", (_, values, key, start, end, first) => {
    expect(firstIndex(values, atLeast, key, start, end)).toBe(first);
  });

  it("agrees with a walk from the start on every key and range of a longer list", () => {
    const long = Array.from({ length: 41 }, (_, index) => Math.floor(index / 3) * 2);
    for (let start = 0; start <= long.length; start += 5)
      for (let end = start; end <= long.length; end += 7)
        for (let key = -1; key <= long.at(-1)! + 1; key++) {
          const walked = long.findIndex((value, index) => index >= start && value >= key);
          const expected = walked < 0 || walked >= end ? end : walked;
          expect(firstIndex(long, atLeast, key, start, end)).toBe(expected);
        }
  });

  it("hands the test each value's index, for lists read side by side", () => {
    const starts = [0, 10, 20, 30];
    const lengths = [5, 8, 2, 8];
    const endsAfter = (from: number, key: number, index: number) => from + lengths[index] > key;
    expect([4, 5, 17, 18, 22, 37, 38].map((key) => firstIndex(starts, endsAfter, key))).toEqual([
      0, 1, 1, 2, 3, 3, 4,
    ]);
  });
});
