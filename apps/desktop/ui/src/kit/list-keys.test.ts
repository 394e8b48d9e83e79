import { describe, expect, it } from "vitest";
import { indexAfterKey, usableIndexAfterKey } from "./list-keys";

describe("moving through a list with the keys", () => {
  it("takes both axes for a group laid out either way", () => {
    expect(
      ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"].map((key) =>
        indexAfterKey(key, 1, 3, "both"),
      ),
    ).toEqual([0, 0, 2, 2]);
  });

  it.each([
    // A choice that can't be taken, such as "Custom" while a preset is chosen, is passed over.
    ["ArrowRight", 1, [true, true, false], 0],
    ["ArrowLeft", 0, [true, true, false], 1],
    ["ArrowRight", 0, [true, false, false, true], 3],
    ["Home", 3, [false, true, true, true], 1],
    ["End", 0, [true, true, false], 1],
    ["ArrowRight", 0, [true, false], 0],
    ["ArrowRight", 0, [false, false], null],
    ["Enter", 0, [true, true], null],
  ])("%s from %d among %j leads to %s", (key, from, usable, to) => {
    expect(usableIndexAfterKey(key, from, usable, "horizontal")).toBe(to);
  });
});
