import { expect, test } from "vitest";
import { parseShadows } from "./page-shadow";

test.each([
  [
    "rgba(0, 0, 0, 0.08) 0px 1px 2px 0px, rgba(0, 0, 0, 0.08) 0px 12px 32px 0px",
    [
      { color: "rgba(0, 0, 0, 0.08)", x: 0, y: 1, blur: 2, spread: 0 },
      { color: "rgba(0, 0, 0, 0.08)", x: 0, y: 12, blur: 32, spread: 0 },
    ],
  ],
  [
    "rgb(10, 20, 30) -3px 4.5px 0px 2px",
    [{ color: "rgb(10, 20, 30)", x: -3, y: 4.5, blur: 0, spread: 2 }],
  ],
  [
    "rgba(0, 0, 0, 0.4) 0px 1px 2px 0px inset, black 1px 1px",
    [{ color: "black", x: 1, y: 1, blur: 0, spread: 0 }],
  ],
  ["none", []],
])("the computed shadow %s", (computed, shadows) => {
  expect(parseShadows(computed)).toEqual(shadows);
});
