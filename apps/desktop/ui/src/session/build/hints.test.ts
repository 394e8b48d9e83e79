import { expect, test } from "vitest";
import { closestName, definedNames } from "./did-you-mean";
import { hintFor } from "./hints";

const own = definedNames(String.raw`\def\R{} \NewDocumentCommand\mynorm{m}{} % \def\hidden{}`);

test.each([
  ["sectoin", "section"],
  ["alpa", "alpha"],
  ["alxx", null],
  ["RR", "R"],
  ["mynrom", "mynorm"],
  ["hiden", null],
  ["zeat", "zeta"],
  ["pdot", "cdot"],
  ["dots", "ddots"],
])("\\%s is taken for %s", (typed, meant) => {
  expect(closestName(typed, own)).toBe(meant);
});

test.each([
  ["LaTeX Error: File ‘IEEEtran.cls’ not found.", "The class IEEEtran isn't installed."],
  ["LaTeX Error: File ‘a.tex’ not found.", "a.tex doesn't exist next to the root file"],
  ["Citation 'knuth' on page iv undefined.", "No bibliography entry has the key knuth."],
  ["Overfull hbox (84.47pt too wide)", "This line runs 84.5pt into the margin."],
  [
    "LaTeX Error: \\begin{a} on input line 3 ended by \\end{b}.",
    "\\begin{a} on line 3 is closed by \\end{b}.",
  ],
])("%s gets its hint", (message, text) => {
  const hint = hintFor({ severity: "error", file: null, line: null, message }, () => []);
  expect(hint?.text).toContain(text);
});
