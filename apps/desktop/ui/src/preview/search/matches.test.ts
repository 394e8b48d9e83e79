import { expect, test } from "vitest";
import { Matches, type Direction } from "./matches";
import { statusText } from "./status-text";

function matchesOn(...counts: (number | null)[]) {
  const matches = new Matches();
  matches.restart(counts.length);
  counts.forEach((count, page) => count !== null && matches.record(page, Array(count).fill([])));
  return matches;
}

const said = (matches: Matches) => statusText({ query: "", ...matches.count() });

test("the position is told once the pages before it have been searched", () => {
  expect([matchesOn(0, null), matchesOn(0, 0)].map(said)).toEqual(["Searching...", "No matches"]);
  const matches = matchesOn(null, 2, null);
  matches.current = { page: 1, ordinal: 1 };
  expect(said(matches)).toBe("2+");
  matches.record(0, [[]]);
  expect(said(matches)).toBe("3 of 3+");
  matches.record(2, []);
  matches.record(1, [[]]);
  expect(said(matches), "after a rebuild took the current match away").toBe("2 of 2");
});

test("steps wrap around, and start at the view when no match is current", () => {
  const matches = matchesOn(2, 0, 1);
  const step = (direction: Direction, viewPage = 0) =>
    matches.neighbour(direction, ({ page }) => page < viewPage);
  expect([step(1, 1), step(-1, 1), step(-1, 0)]).toEqual([
    { page: 2, ordinal: 0 },
    { page: 0, ordinal: 1 },
    { page: 2, ordinal: 0 },
  ]);
  matches.current = { page: 2, ordinal: 0 };
  expect([step(1), step(-1)]).toEqual([
    { page: 0, ordinal: 0 },
    { page: 0, ordinal: 1 },
  ]);
});
