import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { describe, expect, it } from "vitest";
import { emphasisShortcut, lineShortcut, type Rewrite } from "./markdown-shortcuts";

/** The line after the rewrite, with "|" where the cursor stands. */
function applied(text: string, rewrite: Rewrite | null): string | null {
  if (!rewrite) return null;
  const insert = `${rewrite.insert.slice(0, rewrite.cursor)}|${rewrite.insert.slice(rewrite.cursor)}`;
  return text.slice(0, rewrite.from) + insert + text.slice(rewrite.to);
}

describe("marks typed at a line's start", () => {
  it.each([
    ["##Tides", 2, false, "\\subsection{|Tides}"],
    ["#Tides % check the name", 1, false, "\\section{|Tides} % check the name"],
    ["  ###", 5, false, "  \\subsubsection{|}"],
    ["-first", 1, false, "\\begin{itemize}\n  \\item |first\n\\end{itemize}"],
    ["1.first % one", 2, false, "\\begin{enumerate}\n  \\item |first % one\n\\end{enumerate}"],
    ["  *", 3, true, "  \\item |"],
    [">wise words", 1, false, "\\begin{quote}\n  |wise words\n\\end{quote}"],
    ["a# b", 2, false, null],
    ["####", 4, false, null],
  ])("%j with a blank at %i (in a list: %s)", (line, column, inList, expected) => {
    expect(applied(line, lineShortcut(line, column, inList))).toBe(expected);
  });
});

describe("emphasis between marks", () => {
  it.each([
    ["see **bold*", "*", "see \\textbf{bold}|"],
    ["an *idea", "*", "an \\emph{idea}|"],
    ["an _idea", "_", "an \\emph{idea}|"],
    ["run `make", "`", "run \\texttt{make}|"],
    ["a**b*", "*", null],
    ["snake_case", "_", null],
    ["café_x", "_", null],
    ["groß*x", "*", null],
    ["x²`y", "`", null],
    ["« _idée", "_", "« \\emph{idée}|"],
    ["\\*not", "*", null],
    ["** spaced*", "*", null],
    ["*ends \\", "*", null],
  ])("%j and %j", (before, mark, expected) => {
    expect(applied(before, emphasisShortcut(before, mark))).toBe(expected);
  });
});

it(
  "leaves LaTeX that builds, with the comment of a heading kept out of the way",
  async () => {
    const lines = [
      applied("##Tides % the title", lineShortcut("##Tides % the title", 2, false)),
      applied("-first % one", lineShortcut("-first % one", 1, false)),
      applied(">wise", lineShortcut(">wise", 1, false)),
      applied("so **bold*", emphasisShortcut("so **bold*", "*")),
    ].map((line) => line?.replace("|", ""));
    const body = lines.join("\n");
    const build = await compileTex(
      `\\documentclass{article}\n\\begin{document}\n${body}\n\\end{document}\n`,
    );
    expect(build.errors).toEqual([]);
    expect(build.text).toContain("Tides");
    expect(build.text).toContain("first");
  },
  TEX_TIMEOUT,
);
