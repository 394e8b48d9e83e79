import { expect, test } from "vitest";
import { readTable } from "@/latex/tables/table";
import { rowAt, rowTracks, rowWindow } from "./layout";

/** The tops of `rows` rows of `height` pixels, and the end of the last. */
const even = (rows: number, height = 30) =>
  Array.from({ length: rows + 1 }, (_, row) => row * height);

test.each([
  ["the top of the table", { first: 0, last: 80 }, 0, 600, { first: 0, last: 80 }],
  ["a little scroll inside the window", { first: 134, last: 186 }, 4560, 5160, null],
  ["the middle", { first: 0, last: 80 }, 4500, 5100, { first: 134, last: 186 }],
  [
    "rows in view near an edge of the window",
    { first: 134, last: 186 },
    4200,
    4800,
    { first: 124, last: 176 },
  ],
  ["the end of the table", { first: 0, last: 80 }, 8700, 9000, { first: 274, last: 300 }],
  ["a table that lost rows", { first: 280, last: 320 }, 8700, 9000, { first: 274, last: 300 }],
  ["a view past the grid's top", { first: 134, last: 186 }, 0, 0, { first: 0, last: 17 }],
])("the rows drawn for %s", (_, current, from, to, expected) => {
  const next = rowWindow(current, even(300), from, to);
  if (expected === null) expect(next).toBe(current);
  else expect(next).toEqual(expected);
});

test.each([
  ["above the grid", [0, 30, 90, 100], -5, 0],
  ["the top of the first row", [0, 30, 90, 100], 0, 0],
  ["within the first row", [0, 30, 90, 100], 29.5, 0],
  ["the top of a row", [0, 30, 90, 100], 30, 1],
  ["within the last row", [0, 30, 90, 100], 95, 2],
  ["the end of the last row", [0, 30, 90, 100], 100, 2],
  ["below the grid", [0, 30, 90, 100], 500, 2],
  ["a grid of one row", [0, 30], 40, 0],
  ["a grid of no rows", [0], 10, 0],
  ["nothing laid out", [], 10, 0],
])("the row at a point %s", (_, tops, y, row) => {
  expect(rowAt(tops, y)).toBe(row);
});

test("rows of other heights are found by their tops", () => {
  // Row 40 is 400 pixels high and pushes those below it down.
  const tops = [...even(40), ...even(20).map((top) => 1600 + top)];
  const empty = { first: 0, last: 0 };
  expect(rowWindow(empty, tops, 1300, 1500)).toEqual({ first: 24, last: 57 });
  expect(rowWindow(empty, tops, 1610, 1650)).toEqual({ first: 25, last: 59 });
  expect(rowWindow(empty, [0], 0, 100)).toEqual(empty);
});

test("rows left out of the window keep a track of the given size", () => {
  const table = readTable(
    "\\begin{tabular}{ll}\n\\toprule\na & b \\\\\n\\midrule\nc & d \\\\\ne & f \\\\\n\\end{tabular}",
  )!;
  const { rows, rowTrack } = rowTracks(table, (row) => (row === 1 ? "29px" : "auto"));
  expect(rows).toBe("18px 9px auto 9px 29px auto");
  expect(rowTrack).toEqual([3, 5, 6]);
});
