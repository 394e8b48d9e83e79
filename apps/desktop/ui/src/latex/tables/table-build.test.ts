import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { expect, test } from "vitest";
import {
  deleteColumn,
  deleteRow,
  insertColumn,
  insertRow,
  mergeCells,
  moveColumn,
  moveRow,
  pasteCells,
  setCaption,
  setCellContent,
  setColumnAlignment,
  setHeaderRule,
  setRuleStyle,
  splitCell,
} from "./operations";
import { neededPackages, readTable, writeTable, type Table } from "./table";

const HAND_ALIGNED = String.raw`\begin{tabular}{@{}l*{2}{c}r@{}}
  \toprule
  Region & \multicolumn{2}{c}{Share} & Total \\ % by year
  \cmidrule(lr){2-3}
         & 2023 & 2024 &       \\
  \midrule
  \multirow{2}{*}{North} & 10\% & 12\% & 22 \\
                         & 11\% & 13\% & 24 \\
  South  & $x^2$ & \textbf{a} & 9 \\
  \bottomrule
\end{tabular}`;

const LONG = String.raw`\begin{longtable}{ll}
  \caption{Old}\label{t:long} \\
  \toprule
  Key & Value \\
  \midrule
  \endhead
  \bottomrule
  \endlastfoot
  a & 1 \\
  b & 2 \\
\end{longtable}`;

type Step = [string, (table: Table) => Table | null];

const STEPS: Step[] = [
  ["typing 50% and R&D", (t) => setCellContent(setCellContent(t, 4, 3, "50%")!, 4, 0, "R&D")],
  ["a first cell [1]", (t) => setCellContent(t, 1, 0, "[1] first")],
  ["a nested tabular", (t) => setCellContent(t, 4, 1, "\\begin{tabular}{c}a\\\\b\\end{tabular}")],
  ["a matrix with &", (t) => setCellContent(t, 4, 2, "$\\begin{array}{cc}1 & 2\\end{array}$")],
  ["a row at the end", (t) => insertRow(t, 5)],
  ["a merge of 2 by 2", (t) => mergeCells(t, { top: 4, bottom: 5, left: 1, right: 2 })],
  ["a row through the merge", (t) => insertRow(t, 5)],
  ["a column through the merge", (t) => insertColumn(t, 2)],
  ["deleting that column", (t) => deleteColumn(t, 2)],
  ["deleting a row of the merge", (t) => deleteRow(t, 5)],
  ["plain lines", (t) => setRuleStyle(t, "lines")],
  ["no rules", (t) => setRuleStyle(t, "none")],
  ["booktabs again", (t) => setRuleStyle(t, "booktabs")],
  ["splitting the merge", (t) => splitCell(t, 4, 1)],
  ["deleting the header row", (t) => deleteRow(t, 0)],
  ["moving a row", (t) => moveRow(t, 4, 3)],
  ["moving a column", (t) => moveColumn(t, 3, 1)],
  ["no header rule", (t) => setHeaderRule(t, false)],
  ["a paragraph column", (t) => setColumnAlignment(t, 0, "paragraph", "3cm")],
  [
    "a pasted block that grows the table",
    (t) =>
      pasteCells(t, 4, 3, [
        ["1", "$y$"],
        ["3", "4"],
      ]),
  ],
];

/** Each step's table, read back from what the step before it wrote. No step may be refused. */
function tablesAfterSteps(text: string, steps: Step[]): [string, Table][] {
  let table = readTable(text)!;
  expect(table.readOnly).toBeNull();
  return steps.map(([name, step]) => {
    const next = step(table);
    if (!next) throw new Error(`${name} was refused`);
    table = readTable(writeTable(next))!;
    expect([name, table.readOnly]).toEqual([name, null]);
    return [name, table];
  });
}

function document(tables: [string, Table][], preamble = ""): string {
  const packages = new Set(tables.flatMap(([, table]) => neededPackages(table)));
  const uses = [...packages].map((name) => `\\usepackage{${name}}\n`).join("");
  const bodies = tables.map(([name, table]) => `% ${name}\n${writeTable(table)}\n\n`).join("");
  return `\\documentclass{article}\n${preamble}${uses}\\begin{document}\n${bodies}\\end{document}\n`;
}

test(
  "a hand-aligned table builds after every change of the grid",
  async () => {
    const tables = tablesAfterSteps(HAND_ALIGNED, STEPS);
    const build = await compileTex(document(tables));
    expect(build.errors).toEqual([]);
    expect(build.text).toContain("R&D");
    expect(build.text).toContain("50%");
  },
  TEX_TIMEOUT,
);

test(
  "a long table keeps its head through row and caption edits, and builds",
  async () => {
    const tables = tablesAfterSteps(LONG, [
      ["a caption with 50% & #", (t) => setCaption(t, "Shares: 50% & #1")],
      ["a row at the end", (t) => insertRow(t, t.rows.length)],
      ["a row in front", (t) => insertRow(t, 1)],
      ["deleting a row", (t) => deleteRow(t, 2)],
    ]);
    for (const [, table] of tables) expect(writeTable(table)).toMatch(/\\endhead[^]*\\endlastfoot/);
    const build = await compileTex(document(tables, "\\usepackage{longtable}\n"));
    expect(build.errors).toEqual([]);
    expect(build.text).toContain("Shares: 50% & #1");
  },
  TEX_TIMEOUT,
);
