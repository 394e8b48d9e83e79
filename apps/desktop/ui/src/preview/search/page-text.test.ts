import { expect, test } from "vitest";
import { PageText, searchPattern } from "./page-text";

/** Lines of letters that are 10 points wide and high. */
function find(query: string, lines: string[]) {
  const runs = lines.map((text, line) => ({
    text,
    rect: { x: 0, y: line * 10, width: text.length * 10, height: 10 },
    endsLine: true,
  }));
  return new PageText(runs).find(searchPattern(query)!);
}

test.each([
  ["dataset", ["data-", "set"], 1],
  ["data-set", ["data-", "set"], 1],
  ["data-set", ["data\u2010set"], 1],
  ["dataset", ["data-set"], 0],
  ["dataset", ["data\u00adset"], 1],
  ["dataset", ["data", "set"], 0],
  ["  DATA   Set ", ["Data ", " set, dataset"], 2],
  ["f(𝑥).", ["f(𝑥). f(𝑥)!"], 1],
])("%j in %j is found %i times", (query, lines, times) => {
  expect(find(query, lines)).toHaveLength(times);
});

test("a match across lines has a rectangle on each", () => {
  expect(find("dataset", ["a data-", "set b"])).toEqual([
    [
      { x: 20, y: 0, width: 50, height: 10 },
      { x: 0, y: 10, width: 30, height: 10 },
    ],
  ]);
});
