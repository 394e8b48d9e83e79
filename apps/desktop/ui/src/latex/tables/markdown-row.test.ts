import { expect, test } from "vitest";
import { markdownCells, tableFromRow } from "./markdown-row";
import { readTable } from "./table";

test.each([
  ["| Name | Share % |", ["Name", "Share %"]],
  ["  |a|", ["a"]],
  ["| x \\| y | |", ["x | y", ""]],
  ["| --- | :-: |", null],
  ["||", null],
  ["| a", null],
  ["a | b |", null],
  [`|${" a |".repeat(33)}`, null],
])("%j has the cells %j", (line, cells) => {
  expect(markdownCells(line)).toEqual(cells);
});

test("a row becomes a float whose cells are escaped and aligned, with an empty row to fill", () => {
  const text = tableFromRow(["R&D", "50% of #1"], "  ", "  ");
  expect(text).toBe(
    [
      "  \\begin{table}[htbp]",
      "    \\centering",
      "    \\caption{}",
      "    \\begin{tabular}{ll}",
      "      \\toprule",
      "      R\\&D & 50\\% of \\#1 \\\\",
      "      \\midrule",
      "           &             \\\\",
      "      \\bottomrule",
      "    \\end{tabular}",
      "  \\end{table}",
    ].join("\n"),
  );
  const tabular = text.slice(
    text.indexOf("    \\begin{tabular}"),
    text.indexOf("\n  \\end{table}"),
  );
  expect(readTable(tabular)?.rows.map((row) => row.cells.map((cell) => cell?.content))).toEqual([
    ["R\\&D", "50\\% of \\#1"],
    ["", ""],
  ]);
});
