import { describe, expect, it } from "vitest";
import { normaliseCellText } from "./cell-text";
import { changeColumn, parseColumns, writeColumns } from "./columns";
import { setCellContent } from "./operations";
import { cellPieces } from "./pieces";
import {
  drawnRules,
  headerRule,
  neededPackages,
  readTable,
  ruleStyle,
  writeTable,
  type Table,
} from "./table";

function read(text: string): Table {
  const table = readTable(text);
  if (!table) throw new Error("not a table");
  return table;
}

/** Writes the table as if it had been changed. */
function rewrite(text: string): string {
  return writeTable({ ...read(text), dirty: true });
}

const HAND_ALIGNED = String.raw`  \begin{tabular}{@{}l*{2}{c}@{}} % totals
    \toprule
    Name    & \multicolumn{2}{c}{Share} \\ % head
    \cmidrule(lr){2-3}
    \multirow{2}{*}{A} & 1 & 2 \\
                       & 3 & 4 \\

    B & 5 & 6 \\
    \bottomrule
  \end{tabular}}`;

describe("reading a table", () => {
  it("gives back an unchanged table byte for byte", () => {
    const table = read(HAND_ALIGNED);
    expect(table.readOnly).toBeNull();
    expect(writeTable(table)).toBe(HAND_ALIGNED);
  });

  it("reads columns, merged cells, comments and gaps", () => {
    const table = read(HAND_ALIGNED);
    expect(table.spec.columns.map(({ letter }) => letter)).toEqual(["l", "c", "c"]);
    expect(table.spec.separators).toEqual(["@{}", "", "", "@{}"]);
    expect(table.rows).toHaveLength(4);
    expect(table.rows[0].comment).toBe("% head");
    expect(table.rows[0].cells[1]).toMatchObject({ colspan: 2, columnSpec: "c", content: "Share" });
    expect(table.rows[1].cells[0]).toMatchObject({ rowspan: 2, placeholders: [""], content: "A" });
    expect(table.rows[2].cells[0]).toBeNull();
    expect(table.gaps[3]).toEqual([{ kind: "blank" }]);
    expect(table.foot).toBe("\\end{tabular}}");
    expect(table.footIndent).toBe("  ");
    expect(table.bodyIndent).toBe("    ");
    expect(neededPackages(table)).toEqual(["booktabs", "multirow"]);
    expect(ruleStyle(table)).toBe("booktabs");
    expect(headerRule(table)).toBe(false);
  });

  it("writes a changed table with aligned columns and keeps what stands around the rows", () => {
    expect(rewrite(HAND_ALIGNED)).toBe(String.raw`  \begin{tabular}{@{}l*{2}{c}@{}} % totals
    \toprule
    Name               & \multicolumn{2}{c}{Share} \\ % head
    \cmidrule(lr){2-3}
    \multirow{2}{*}{A} & 1           & 2           \\
                       & 3           & 4           \\

    B                  & 5           & 6           \\
    \bottomrule
  \end{tabular}}`);
  });

  it.each([
    [
      "\\begin{tabular}{ll}a & b & c \\\\\n\\end{tabular}",
      "Row 1 has more cells than the table has columns.",
    ],
    [
      "\\begin{tabular}{l}\\verb|&| \\\\\n\\end{tabular}",
      "This table uses \\verb, which the grid can't edit safely.",
    ],
    ["\\begin{tabular}{l}a } b \\\\\n\\end{tabular}", "This table has an unmatched closing brace."],
    [
      "\\begin{tabular}{ll}a % x\n & b \\\\\n\\end{tabular}",
      "This table has comments inside a row.",
    ],
    [
      "\\begin{tabular}{ll}a\n\n & b \\\\\n\\end{tabular}",
      "This table has a blank line inside a row.",
    ],
    ["\\begin{tabular}{ll}{a & b \\\\\n\\end{tabular}", "This table has unbalanced braces."],
    ["\\begin{tabular}{l}\\end{x} \\\\\n\\end{tabular}", "This table has an unmatched \\end."],
    [
      "\\begin{tabular}{l}\\multicolumn{01}{c}{a} \\\\\n\\end{tabular}",
      "This table has a \\multicolumn the grid can't read.",
    ],
    [
      "\\begin{tabular}{ll}\\multirow{2}{*}{a} x & b \\\\\n\\end{tabular}",
      "This table has a \\multirow the grid can't read.",
    ],
    [
      "\\begin{tabular}{l}\\multicolumn{2}{c}{a} \\\\\n\\end{tabular}",
      "A merged cell in row 1 runs past the last column.",
    ],
    [
      "\\begin{tabular}{l}\\multirow{2}{*}{a} \\\\\n\\end{tabular}",
      "A merged cell in row 1 runs past the last row.",
    ],
    [
      "\\begin{tabular}{ll}\\multirow{2}{*}{a} & b \\\\\nc & d \\\\\n\\end{tabular}",
      "Merged cells in row 2 overlap other content.",
    ],
    [
      "\\begin{tabular}{ll}a & b \\\\\n\\cline{2-3}\n\\end{tabular}",
      "A partial rule in this table reaches past its columns.",
    ],
    [
      "\\begin{tabular}{l>{x}}a \\\\\n\\end{tabular}",
      "The grid doesn't understand this column format.",
    ],
    [
      "\\begin{tabular}{*{64}{*{64}{c}}}a \\\\\n\\end{tabular}",
      "The grid doesn't understand this column format.",
    ],
  ])("refuses %j", (text, reason) => {
    expect(read(text).readOnly).toBe(reason);
  });

  it.each([
    "\\begin{figure}x\\end{figure}",
    "% \\begin{tabular}{l}a\\end{tabular}",
    "\\begin{tabularx}{l}a\\end{tabularx}",
    "\\begin{tabular}{l a\\end{tabular}",
    "\\begin{tabular}{l}a",
  ])("takes %j for no table", (text) => {
    expect(readTable(text)).toBeNull();
  });

  it("accepts an empty last cell and keeps nested environments in one cell", () => {
    const table = read(
      "\\begin{tabular}{ll}\na & \\begin{tabular}{c}x & y\\\\z\\end{tabular} & \\\\\n\\end{tabular}",
    );
    expect(table.readOnly).toBeNull();
    expect(table.rows[0].cells[1]?.content).toBe("\\begin{tabular}{c}x & y\\\\z\\end{tabular}");
  });

  it("keeps a caption row of a longtable as a raw item and marks short rows absent", () => {
    const text = "\\begin{longtable}{lll}\n\t\\caption{T}\\\\\n\ta & b \\\\\n\\end{longtable}";
    const table = read(text);
    expect(table.gaps[0]).toMatchObject([{ kind: "raw", text: "\\caption{T}\\\\" }]);
    expect(table.rows[0].cells[2]?.absent).toBe(true);
    expect(rewrite(text.replace("\t\\caption", "\\caption"))).toBe(text);
  });

  it("writes {} before a first cell that TeX would take for the row end's option", () => {
    expect(rewrite("\\begin{tabular}{ll}\n  a & b \\\\\n  [1] & *x \\\\\n\\end{tabular}")).toBe(
      "\\begin{tabular}{ll}\n  a     & b  \\\\\n  {}[1] & *x \\\\\n\\end{tabular}",
    );
  });

  it("keeps the indentation when the first row starts with an empty cell", () => {
    const lines = (...rows: string[]) =>
      ["\\begin{tabular}{ll}", ...rows, "\\end{tabular}"].join("\n");
    const ruled = lines("  \\toprule", "     & b \\\\", "  a  & c \\\\");
    expect(rewrite(ruled)).toBe(lines("  \\toprule", "    & b \\\\", "  a & c \\\\"));
    const bare = lines("      & b \\\\", "  a   & c \\\\");
    expect(rewrite(rewrite(bare))).toBe(lines("    & b \\\\", "  a & c \\\\"));
  });

  it("puts longtable foot rules under the last row and marks double hlines", () => {
    const table = read(
      "\\begin{longtable}{ll}\n\\toprule\na & b \\\\\n\\midrule\n\\endhead\n\\bottomrule\n\\endfoot\nc & d \\\\\n\\hline\\hline\n\\end{longtable}",
    );
    const drawn = drawnRules(table);
    expect(drawn[0]).toMatchObject([{ weight: "heavy" }]);
    expect(drawn[1]).toMatchObject([{ weight: "light" }]);
    expect(drawn[2]).toHaveLength(2);
    expect(drawn[2]).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ weight: "light", double: true }),
        expect.objectContaining({ weight: "heavy", double: false }),
      ]),
    );
  });
});

describe("a table the grid can't edit", () => {
  it.each([
    ["a row it can't split", "\\verb|x| & c \\\\", "This table uses \\verb"],
    ["a cell it can't read", "\\multicolumn{0}{c}{x} & c \\\\", "This table has a \\multicolumn"],
    ["a row with too many cells", "x & c & y \\\\", "Row 2 has more cells"],
  ])("shows the rows before %s as cells and the rest as its source", (_, refused, reason) => {
    const rest = `${refused}\n  \\hline\n  d & e \\\\`;
    const table = read(
      `\\begin{tabular}{ll}\n  a & b \\\\\n  \\hline\n\n  ${rest}\n\\end{tabular}`,
    );
    expect(table.readOnly).toContain(reason);
    expect(table.rows.map((row) => row.cells.map((cell) => cell?.content))).toEqual([["a", "b"]]);
    expect(table.gaps).toHaveLength(2);
    expect(table.unread).toBe(`  ${rest}`);
  });

  it("shows a body whose columns it can't read as its source", () => {
    const table = read("\\begin{tabular}{l>{x}}\n  a \\\\\n\\end{tabular}");
    expect(table.rows).toEqual([]);
    expect(table.unread).toBe("  a \\\\");
  });
});

describe("cells that end in a control space", () => {
  const SOURCE = String.raw`\begin{tabular}{ll}
Dr.\ Who & Doctor \\
Smith & Prof.\ \\
\multicolumn{1}{l}{Mr.\ } & \multirow{1}{*}{Ms.\ }\\
\end{tabular}`;

  it("keeps the blank of the control space in the content and writes it back", () => {
    const table = read(SOURCE);
    expect(table.readOnly).toBeNull();
    const contents = table.rows.map((row) => row.cells.map((cell) => cell?.content));
    expect(contents).toEqual([
      ["Dr.\\ Who", "Doctor"],
      ["Smith", "Prof.\\ "],
      ["Mr.\\ ", "Ms.\\ "],
    ]);
    const written = rewrite(SOURCE);
    expect(read(written).rows.map((row) => row.cells.map((cell) => cell?.content))).toEqual(
      contents,
    );
  });

  it("shows every cell, and a backslash that ends a cell's text as it stands", () => {
    for (const row of read(SOURCE).rows) {
      for (const cell of row.cells) expect(() => cellPieces(cell?.content ?? "")).not.toThrow();
    }
    expect(cellPieces("Prof.\\ ")).toMatchObject([{ kind: "text", text: "Prof." }]);
    expect(cellPieces("a\\")).toMatchObject([{ kind: "text", text: "a" }, { text: "\\" }]);
  });

  it("is kept when the writer types it at the end of a cell", () => {
    expect(normaliseCellText(" Prof.\\  ")).toBe("Prof.\\ ");
    expect(normaliseCellText("a\\\\ ")).toBe("a\\newline");
  });
});

describe("column specifications", () => {
  it("reads repetitions, prefixes and arguments", () => {
    const spec = parseColumns(">{\\centering\\arraybackslash}p{2cm}|S[table-format=2.1]X<{x}")!;
    expect(spec.columns.map(({ align, width, text }) => [align, width, text])).toEqual([
      ["paragraph", "2cm", "center"],
      ["number", null, "center"],
      ["fill", null, "left"],
    ]);
    expect(writeColumns(spec)).toBe(
      ">{\\centering\\arraybackslash}p{2cm}|S[table-format=2.1]X<{x}",
    );
  });

  it.each([
    ["*{25}c", 25, "center"],
    ["*6{lc}", 12, "left"],
    ["l *{3} r", 4, "left"],
  ])("reads %j, whose count or body TeX takes without braces", (text, count, first) => {
    const spec = parseColumns(text)!;
    expect(spec.columns).toHaveLength(count);
    expect(spec.columns[0].text).toBe(first);
    expect(writeColumns(spec).replace(/\s/g, "")).toBe(
      spec.columns.map((column) => column.raw).join(""),
    );
  });

  it("reads a \\multicolumn whose count and format stand without braces", () => {
    const source = String.raw`\begin{tabular}{*2{lc}}
  Example & \multicolumn1c{Syntax} & \multicolumn 2l x \\
  a       & b                     & c & d \\
\end{tabular}`;
    const table = read(source);
    expect(table.readOnly).toBeNull();
    const [example, syntax, spanned] = table.rows[0].cells;
    expect([example?.content, syntax?.content, spanned?.content]).toEqual([
      "Example",
      "Syntax",
      "x",
    ]);
    expect([syntax?.colspan, syntax?.columnSpec, spanned?.colspan]).toEqual([1, "c", 2]);
    expect(writeTable(table)).toBe(source);
    // Changed, the cell is written out in full.
    expect(writeTable(setCellContent(table, 0, 2, "y")!)).toContain("\\multicolumn{2}{l}{y}");
  });

  it("reads a \\multirow whose count and width stand without braces", () => {
    const source =
      "\\begin{tabular}{ll}\n  \\multirow2*{North} & a \\\\\n  & b \\\\\n\\end{tabular}";
    const table = read(source);
    expect(table.readOnly).toBeNull();
    const [north] = table.rows[0].cells;
    expect([north?.content, north?.rowspan, north?.multirow?.options]).toEqual(["North", 2, "*"]);
    expect(writeTable(table)).toBe(source);
    expect(writeTable(setCellContent(table, 0, 0, "South")!)).toContain("\\multirow{2}*{South}");
  });

  it("changes a column and drops the alignment switches of its prefix", () => {
    const [column] = parseColumns(">{\\centering\\arraybackslash}p{2cm}")!.columns;
    expect(changeColumn(column, "left").raw).toBe("l");
    expect(changeColumn(column, "right").raw).toBe("r");
    const [bold] = parseColumns(">{\\bfseries}l")!.columns;
    expect(changeColumn(bold, "paragraph").raw).toBe(">{\\bfseries}p{3cm}");
    expect(changeColumn(bold, "paragraph", "4em").width).toBe("4em");
  });
});
