import { expect, test } from "vitest";
import { FIT_PAGE, level, levelAbove, levelBelow, readZoom, writeZoom } from "./zoom";

test("steps skip a level that looks the same, and stop at the ends", () => {
  expect([1, 0.996, 3.9, 4].map(levelAbove)).toEqual([1.1, 1.1, 4, 4].map(level));
  expect([1.004, 0.5, 0.25].map(levelBelow)).toEqual([0.9, 0.5, 0.5].map(level));
});

test("a stored zoom is clamped, and nonsense reads as nothing", () => {
  expect(writeZoom(level(1.37049))).toBe("1.37");
  expect(["fit-page", "7"].map(readZoom)).toEqual([FIT_PAGE, level(4)]);
  expect(["abc", "-1", "", null].map(readZoom)).toEqual([null, null, null, null]);
});
