import { expect, test } from "vitest";
import { inBody } from "./preview-cursor";

const MAIN = [
  "\\documentclass{article}", // 1
  "\\begin{document}", // 2
  "Tides rise.", // 3
  "% \\end{document} is not yet the end", // 4
  "\\end{document}", // 5
  "A note after the end.", // 6
].join("\n");

test.each([
  [1, false],
  [2, true],
  [3, true],
  [4, true],
  [5, false],
  [6, false],
])("line %i of a main file lies in its body: %s", (line, expected) => {
  expect(inBody(MAIN, line)).toBe(expected);
});

test("words before the end on its line are the body's, and a file without an end is all body", () => {
  expect(inBody("\\begin{document}\nLast words.\\end{document}\n", 2)).toBe(true);
  expect(inBody("\\begin{document}\n  \\end{document}\n", 2)).toBe(false);
  expect(inBody("\\begin{document}\nUnfinished.\n", 9)).toBe(true);
});
