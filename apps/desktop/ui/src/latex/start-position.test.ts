import { expect, test } from "vitest";
import { startCandidates } from "./start-position";

/** The candidates by line number, counted from 1: a blank line, or the end of a line of text. */
function lines(text: string): string[] {
  return startCandidates(text).map((at) => {
    const line = text.slice(0, at).split("\n");
    return `${line.at(-1) === "" ? "blank" : "end"} ${line.length}`;
  });
}

const paper = (body: string) =>
  `\\documentclass{article}\n\n\\begin{document}\n${body}\\end{document}\n`;

test.each([
  [
    "a body that starts with an environment and a blank line",
    "\\begin{abstract}\nx\n\n\\end{abstract}\n\nText\n",
    ["blank 8", "end 9"],
  ],
  [
    "blank lines inside groups don't count",
    "\\ifdraft\n\nA\n\\fi\n{\n\n}\n\nB\n",
    ["blank 11", "end 12"],
  ],
  ["a comment's brace is no group", "A % {\n\nB\n", ["blank 5", "end 6"]],
  ["the preamble's blank line is not in the body", "", []],
  ["lines with commands give no end", "\\section{A}\nplain words\n$x$ more\n", ["end 5"]],
  [
    "\\iff and \\ifthenelse need no \\fi",
    "\\[ a \\iff b \\]\n\\ifthenelse{\\boolean{x}}{a}{b}\n\nC\n",
    ["blank 6", "end 7"],
  ],
])("%s", (_, body, expected) => {
  expect(lines(paper(body))).toEqual(expected);
});

test("a text without a document environment is all body", () => {
  expect(lines("one\n\ntwo")).toEqual(["blank 2", "end 1", "end 3"]);
});
