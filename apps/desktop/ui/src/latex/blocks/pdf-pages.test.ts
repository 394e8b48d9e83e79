import { describe, expect, test } from "vitest";
import { describePages, includesFirstPage, joinPages } from "./pdf-pages";

describe("the pages of a run of included PDFs", () => {
  test.each([
    [["1", "2", "3"], "1-3"],
    [["1", "3"], "1,3"],
    [["", "{2}"], "1-2"],
    [["{1-2}"], "{1-2}"],
  ])("%j join as %s", (selections, joined) => {
    expect(joinPages(selections)).toBe(joined);
  });

  test.each([
    ["", "Page 1"],
    ["-", "All pages"],
    ["{3}", "Page 3"],
    ["1,3-", "Pages 1, 3 to end"],
    ["-4", "Pages 1-4"],
  ])("%j reads %s", (selection, text) => {
    expect(describePages(selection)).toBe(text);
  });

  test("a thumbnail is asked for only when the first page is among them", () => {
    const first = ["", "-", "1", "1-3", "1,4", "{1}"];
    const later = ["2", "12", "2-5", "10,1"];
    expect(first.map(includesFirstPage)).toEqual(first.map(() => true));
    expect(later.map(includesFirstPage)).toEqual(later.map(() => false));
  });
});
