import { describe, expect, test } from "vitest";
import { rowsInView } from "./rows-in-view";

describe("rowsInView", () => {
  test.each([
    { what: "the top of a long list", scrollTop: 0, height: 100, count: 500, want: [0, 12] },
    {
      what: "the middle, a part row in view",
      scrollTop: 2610,
      height: 100,
      count: 500,
      want: [92, 113],
    },
    {
      what: "the end, without rows past it",
      scrollTop: 12900,
      height: 100,
      count: 500,
      want: [488, 500],
    },
    { what: "a list shorter than its view", scrollTop: 0, height: 400, count: 3, want: [0, 3] },
    {
      what: "a list shrunk under its scroll",
      scrollTop: 5000,
      height: 100,
      count: 10,
      want: [10, 10],
    },
  ])("$what", ({ scrollTop, height, count, want }) => {
    const { first, end } = rowsInView(count, scrollTop, height, 26, 8);
    expect([first, end]).toEqual(want);
  });
});
