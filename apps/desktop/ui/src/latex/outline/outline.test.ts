import { describe, expect, it } from "vitest";
import { applyChanges } from "../scan/changes";
import { planSectionMove, sectionAt } from "./extract-section";
import { scanFile } from "./file-scan";
import { includeAt, inlineInclude } from "./inline-file";
import { buildOutline, currentEntry } from "./outline";

it("takes no heading from comments, definitions or verbatim text", () => {
  const { headings, matter } = scanFile(String.raw`% \section{No}
\newcommand{\x}{\section{No}}\let\old\appendix
\begin{filecontents*}{a}
\section{No}
\end{filecontents*}
\section*[Short]{50\% of \emph{all}}
\printbibliography[title={Sources}]\bibliographystyle{plain}`);
  expect(headings).toMatchObject([{ label: "50% of all", line: 6, starred: true, level: 2 }]);
  expect(matter).toMatchObject([{ label: "Sources", line: 7 }]);
});

describe("the outline of a project", () => {
  const files: Record<string, string> = {
    "t/main.tex": "\\tableofcontents\n\\chapter{A}\n\\input{one}\n\\input{plain}\n\\chapter{D}",
    "t/one.tex": "Lead\n\\section{B}\n\\input{main}\n\\section{C}",
    "t/plain.tex": "No headings",
  };
  const outline = buildOutline("t/main.tex", {
    root: "t/main.tex",
    scan: (path) => scanFile(files[path]),
  });

  it("follows includes in reading order and survives a cycle", () => {
    expect(outline.entries.map(({ label, level, first }) => [label, level, first])).toEqual([
      ["Contents", 1, false],
      ["A", 1, false],
      ["B", 2, true],
      ["C", 2, false],
      ["D", 1, false],
    ]);
  });

  it.each([
    ["t/main.tex", 3, "A"],
    ["t/main.tex", 4, "C"],
    ["t/main.tex", 5, "D"],
    ["t/one.tex", 1, "A"],
    ["t/one.tex", 2, "B"],
    ["t/plain.tex", 1, "C"],
  ])("puts %s:%i under %s", (path, line, label) => {
    expect(outline.entries[currentEntry(outline, { path, line })].label).toBe(label);
  });
});

describe("moving a section out", () => {
  const text =
    "Lead\n\\section{A}\na\n\\subsection{B}\nb\n\n% on C\n\\section{C}\nc\n\\appendix\nz";

  it.each([
    [1, null],
    [3, "\\section{A}\na\n\\subsection{B}\nb"],
    [5, "\\subsection{B}\nb"],
    [9, "\\section{C}\nc"],
    [11, null],
  ])("finds the section of line %i", (line, expected) => {
    const section = sectionAt(text, line);
    expect(section && text.slice(section.from, section.to)).toBe(expected);
  });

  it.each([
    ["\\chapter{Straße}", "t/main.tex", "\\include{chapters/strasse}"],
    ["\\chapter{!}", "t/one.tex", "\\input{chapters/chapter}"],
    ["\\section{Taken}", "t/main.tex", "\\input{sections/taken-2}"],
    [
      `\\section{${"word ".repeat(12)}}`,
      "t/main.tex",
      `\\input{sections/${"word-".repeat(8)}word}`,
    ],
  ])("names the file for %s", (source, path, command) => {
    const [heading] = scanFile(source).headings;
    const existing = ["t/Sections/Taken.tex"];
    expect(planSectionMove(heading, path, "t/main.tex", existing).command).toBe(command);
  });
});

it.each([
  ["  \\input{a} \nz", "text\n", "text\nz"],
  ["x \\input{a} y", "text\n", "x text y"],
  ["x \\input{a} y", "text % note\n", "x text % note\n y"],
  ["x \\input{a}\nz", "text % note\n", "x text % note\nz"],
  ["\\subfile{a}", "\\documentclass{x}\n\\begin{document} %\ntext\n\\end{document}\n", "text"],
])("inlines into %j", (text, included, expected) => {
  expect(applyChanges(text, [inlineInclude(text, includeAt(text, 1)!, included)])).toBe(expected);
});
