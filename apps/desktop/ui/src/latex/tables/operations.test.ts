import { describe, expect, it } from "vitest";
import {
  meaningsAt,
  mergeDefinitions,
  mergeMeanings,
  readDefinitions,
} from "../readers/definitions";
import { escapeText, normaliseCellText } from "./cell-text";
import { parseClipboard, parseHtmlTable } from "./clipboard";
import {
  caption,
  cellsText,
  deleteColumn,
  deleteRow,
  insertColumn,
  insertRow,
  isSound,
  mergeCells,
  moveColumn,
  moveRow,
  pasteCells,
  setCaption,
  setCellContent,
  setHeaderRule,
  setRuleStyle,
  splitCell,
} from "./operations";
import { THIN } from "../visual/numbers";
import { cellColour, cellMeanings, cellPieces } from "./pieces";
import { neededPackages, readTable, writeTable, type Table } from "./table";

const tex = String.raw;

function read(text: string): Table {
  const table = readTable(text);
  if (!table || table.readOnly) throw new Error(table?.readOnly ?? "not a table");
  return table;
}

function written(table: Table | null): string {
  if (!table) throw new Error("refused");
  expect(isSound(table)).toBe(true);
  return writeTable(table);
}

const MULTIROW =
  "\\begin{tabular}{ll}\n  \\multirow{2}{*}{x} & y \\\\\n                     & z \\\\\n  \\bottomrule\n\\end{tabular}";
const BOOKTABS =
  "\\begin{tabular}{ll}\n  \\toprule\n  H & I \\\\\n  \\midrule\n  a & b \\\\\n  \\bottomrule\n\\end{tabular}";
const LINES =
  "\\begin{tabular}{|l|l|l|}\n  \\hline\n  a & b & c \\\\\n  \\hline\n  d & e & f \\\\\n  \\cline{2-3}\n  g & h & i \\\\\n  \\hline\n\\end{tabular}";

describe("rows", () => {
  it("grows a multirow when a row goes in the middle, and keeps the closing rule last", () => {
    expect(written(insertRow(read(MULTIROW), 1))).toBe(
      "\\begin{tabular}{ll}\n  \\multirow{3}{*}{x} & y \\\\\n                     &   \\\\\n                     & z \\\\\n  \\bottomrule\n\\end{tabular}",
    );
    expect(written(insertRow(read(MULTIROW), 2))).toContain(
      "& z \\\\\n                     &   \\\\\n  \\bottomrule\n",
    );
  });

  it("gives a last row without a row end one when a row follows it", () => {
    const table = read("\\begin{tabular}{l}\n  a\n\\end{tabular}");
    expect(written(insertRow(table, 1))).toBe(
      "\\begin{tabular}{l}\n  a \\\\\n    \\\\\n\\end{tabular}",
    );
  });

  it("keeps the heavier of two rules that meet when a row goes", () => {
    expect(written(deleteRow(read(BOOKTABS), 0))).toBe(
      "\\begin{tabular}{ll}\n  \\toprule\n  a & b \\\\\n  \\bottomrule\n\\end{tabular}",
    );
  });

  it("moves a cell that spans rows down when its first row goes", () => {
    const table = read(
      "\\begin{tabular}{ll}\n  \\multirow{3}{*}{x} & a \\\\\n & b \\\\\n & c \\\\\n\\end{tabular}",
    );
    const result = deleteRow(table, 0)!;
    expect(result.rows[0].cells[0]).toMatchObject({ rowspan: 2, content: "x", placeholders: [""] });
    expect(isSound(result)).toBe(true);
  });

  it.each([
    ["the only row", () => deleteRow(read("\\begin{tabular}{l}a\\\\\n\\end{tabular}"), 0)],
    ["a row under a multirow", () => moveRow(read(MULTIROW), 1, 0)],
    [
      "a column under a multicolumn",
      () =>
        moveColumn(
          read("\\begin{tabular}{lll}\\multicolumn{2}{c}{a} & b \\\\\n\\end{tabular}"),
          0,
          2,
        ),
    ],
    ["a row out of range", () => insertRow(read(MULTIROW), 5)],
  ])("refuses to change %s", (_, change) => {
    expect(change()).toBeNull();
  });
});

describe("columns", () => {
  const PARTIAL =
    "\\begin{tabular}{llll}\n  a & \\multicolumn{2}{c}{b} & c \\\\\n  \\cmidrule{2-3}\n\\end{tabular}";

  it.each([
    [
      "inserted at 2 widens the rule and the multicolumn",
      () => insertColumn(read(PARTIAL), 2),
      "\\cmidrule{2-4}",
      "\\multicolumn{3}{c}{b}",
    ],
    [
      "inserted at 1 moves them",
      () => insertColumn(read(PARTIAL), 1),
      "\\cmidrule{3-4}",
      "\\multicolumn{2}{c}{b}",
    ],
    [
      "deleted at 2 narrows them",
      () => deleteColumn(read(PARTIAL), 2),
      "\\cmidrule{2-2}",
      "\\multicolumn{1}{c}{b}",
    ],
  ])("a column %s", (_, change, rule, cell) => {
    const text = written(change());
    expect(text).toContain(rule);
    expect(text).toContain(cell);
  });

  it("copies the column on the left and its separator", () => {
    expect(
      written(insertColumn(read("\\begin{tabular}{|l|c|}a & b \\\\\n\\end{tabular}"), 2)),
    ).toMatch(/^\\begin\{tabular\}\{\|l\|c\|c\|\}/);
    expect(written(moveColumn(read("\\begin{tabular}{lr}a & b \\\\\n\\end{tabular}"), 0, 1))).toBe(
      "\\begin{tabular}{rl}\n  b & a \\\\\n\\end{tabular}",
    );
  });
});

describe("merging and splitting", () => {
  const SQUARE = "\\begin{tabular}{|l|l|}\n  a & b \\\\\n    & c \\\\\n\\end{tabular}";

  it("merges a 2 by 2 block into one cell and splits it again", () => {
    const merged = mergeCells(read(SQUARE), { top: 1, bottom: 0, left: 1, right: 0 })!;
    expect(merged.rows[0].cells[0]).toMatchObject({
      content: "a b c",
      colspan: 2,
      rowspan: 2,
      columnSpec: "|l|",
      multirow: { vpos: "", options: "{*}" },
      placeholders: ["\\multicolumn{2}{|l|}{}"],
    });
    expect(written(merged)).toBe(
      "\\begin{tabular}{|l|l|}\n  \\multicolumn{2}{|l|}{\\multirow{2}{*}{a b c}} \\\\\n  \\multicolumn{2}{|l|}{}                       \\\\\n\\end{tabular}",
    );
    expect(neededPackages(merged)).toEqual(["multirow"]);
    const split = splitCell(merged, 1, 1)!;
    expect(written(split)).toBe(
      "\\begin{tabular}{|l|l|}\n  a b c &  \\\\\n        &  \\\\\n\\end{tabular}",
    );
  });

  it("refuses a merge of one cell and a split of a plain cell", () => {
    expect(mergeCells(read(SQUARE), { top: 0, bottom: 0, left: 0, right: 0 })).toBeNull();
    expect(splitCell(read(SQUARE), 0, 0)).toBeNull();
  });
});

describe("rules and captions", () => {
  it("switches lines to booktabs and back", () => {
    const booktabs = setRuleStyle(read(LINES), "booktabs");
    expect(written(booktabs)).toBe(
      "\\begin{tabular}{lll}\n  \\toprule\n  a & b & c \\\\\n  \\midrule\n  d & e & f \\\\\n  \\cmidrule(lr){2-3}\n  g & h & i \\\\\n  \\bottomrule\n\\end{tabular}",
    );
    const lines = setRuleStyle(booktabs, "lines");
    expect(written(lines)).toContain("\\hline\n  a & b & c \\\\\n  \\hline");
    expect(written(lines)).toContain("\\cline{2-3}");
    expect(written(setRuleStyle(lines, "none"))).not.toMatch(/line|rule/);
  });

  it("ends a last row before a rule that a style adds", () => {
    const table = read("\\begin{tabular}{ll}\n  a & b \\\\\n  c & d\n\\end{tabular}");
    expect(written(setRuleStyle(table, "booktabs"))).toBe(
      "\\begin{tabular}{ll}\n  \\toprule\n  a & b \\\\\n  \\midrule\n  c & d \\\\\n  \\bottomrule\n\\end{tabular}",
    );
  });

  it("adds and removes the header rule", () => {
    const plain = read("\\begin{tabular}{l}\n  a \\\\\n  b \\\\\n\\end{tabular}");
    const on = setHeaderRule(plain, true)!;
    expect(written(on)).toContain("a \\\\\n  \\midrule\n  b");
    expect(setHeaderRule(on, true)).toBe(on);
    expect(written(setHeaderRule(on, false))).toBe(written({ ...plain, dirty: true }));
  });

  it("sets a caption escaped as a cell's text, and finds its label", () => {
    const table = read(
      "\\begin{longtable}{l}\n  \\caption{Old}\\label{tab:x}\\\\\n  a \\\\\n\\end{longtable}",
    );
    expect(caption(table)).toMatchObject({ text: "Old", label: "tab:x" });
    const changed = setCaption(table, "50% of  R&D")!;
    expect(written(changed)).toContain("\\caption{50\\% of R\\&D}\\label{tab:x}\\\\");
    const added = setCaption(read("\\begin{longtable}{l}\n  a \\\\\n\\end{longtable}"), "New")!;
    expect(caption(added)?.text).toBe("New");
  });
});

describe("cell text", () => {
  it.each([
    ["x & y\\\\ z", "x \\& y\\newline z"],
    ["50%", "50\\%"],
    ["a  \n b\t c", "a b c"],
    ["}a{b", "a{b}"],
    ["\\\\[2pt]", "\\newline"],
    [
      "\\begin{pmatrix}1 & 2\\\\3 & 4\\end{pmatrix}",
      "\\begin{pmatrix}1 & 2\\\\3 & 4\\end{pmatrix}",
    ],
    [
      "\\begin{tabular}{c}a\\\\b\\end{tabular} & c",
      "\\begin{tabular}{c}a\\\\b\\end{tabular} \\& c",
    ],
  ])("normalises %j", (text, content) => {
    expect(normaliseCellText(text)).toBe(content);
  });

  it("escapes plain text", () => {
    expect(escapeText("  a\\b {c}  $5 & 10%_#~^ ")).toBe(
      "a\\textbackslash{}b \\{c\\} \\$5 \\& 10\\%\\_\\#\\textasciitilde{}\\textasciicircum{}",
    );
  });

  it("sets a cell and keeps the same table when nothing changes", () => {
    const table = read("\\begin{tabular}{l}\n  50\\% \\\\\n\\end{tabular}");
    expect(setCellContent(table, 0, 0, " 50% ")).toBe(table);
    expect(written(setCellContent(table, 0, 0, "R&D"))).toContain("R\\&D \\\\");
  });
});

describe("the clipboard", () => {
  it("reads the grid's own copy at tabs and line breaks only", () => {
    const own = '"quoted\t$x^2$\n\\textbf{a}\t"b';
    expect(parseClipboard(own, null, own)).toEqual({
      cells: [
        ['"quoted', "$x^2$"],
        ["\\textbf{a}", '"b'],
      ],
      latex: true,
    });
  });

  it.each([
    [
      "tab-separated text",
      "1\t2\n3\t4\n",
      null,
      [
        ["1", "2"],
        ["3", "4"],
      ],
    ],
    ["quoted tab fields", '"a\nb"\tc\n', null, [["a\nb", "c"]]],
    [
      "comma-separated text",
      'a,"b,c"\n1,2',
      null,
      [
        ["a", "b,c"],
        ["1", "2"],
      ],
    ],
    ["lines", "x\ny\n\n", null, [["x"], ["y"]]],
    [
      "an HTML table",
      "a b",
      '<table><tr><td colspan="2">R&amp;D<br>x</td></tr><tr><td rowspan=2>1</td><td>2</td></tr><tr><td>3</td></tr></table>',
      [
        ["R&D\nx", ""],
        ["1", "2"],
        ["", "3"],
      ],
    ],
  ])("turns %s into cells", (_, plain, html, cells) => {
    expect(parseClipboard(plain, html)?.cells).toEqual(cells);
  });

  it("gives no block for a single value", () => {
    expect(parseClipboard("just text")).toBeNull();
    expect(parseHtmlTable("<p>no table</p>")).toBeNull();
  });

  it("grows the table for a pasted block", () => {
    const table = read("\\begin{tabular}{ll}\n  a & b \\\\\n  c & d \\\\\n\\end{tabular}");
    const pasted = pasteCells(table, 1, 1, [
      ["1", "2"],
      ["3", "50%"],
    ])!;
    expect(written(pasted)).toBe(
      "\\begin{tabular}{lll}\n  a & b &      \\\\\n  c & 1 & 2    \\\\\n    & 3 & 50\\% \\\\\n\\end{tabular}",
    );
    expect(cellsText(pasted, { top: 1, bottom: 2, left: 1, right: 2 })).toBe("1\t2\n3\t50\\%");
  });
});

describe("cell display", () => {
  it.each([
    [
      "\\textbf{Total} \\SI{5}{\\metre}",
      [
        { kind: "text", text: "Total", bold: true },
        { kind: "text", text: ` 5${THIN}m`, bold: false },
      ],
    ],
    [
      "\\foo{bar} x",
      [
        { kind: "text", text: "\\foo{bar}", muted: true },
        { kind: "text", text: " x" },
      ],
    ],
    [
      "$x^2$\\\\\\empty",
      [{ kind: "math", latex: "x^2" }, { kind: "break" }, { kind: "placeholder", name: "empty" }],
    ],
    [
      "{\\itshape a} b\\rule{1cm}{0.4pt}",
      [
        { kind: "text", text: "a", italic: true },
        { kind: "text", text: " b" },
        { kind: "rule", width: 2.8 },
      ],
    ],
    ["\\ifcase\\lang a\\or b\\else c\\fi!", [{ kind: "text", text: "b!", muted: false }]],
    ["\\ifcase\\lang a\\fi", []],
    ["\\ifcase\\lang a\\else {\\ifnum\\lang>0 x\\else y\\fi}\\fi", [{ text: "x" }]],
    ["\\ifnum\\lang=2 yes\\else no\\fi", [{ kind: "text", text: "no" }]],
    ["\\ifnum\\lang<2 yes\\fi", [{ kind: "text", text: "yes" }]],
    [
      "\\ifcase\\n en\\or\\or de\\fi",
      [
        { kind: "text", text: "en", muted: false },
        { kind: "text", text: " / ", muted: true },
        { kind: "text", text: "de", muted: false },
      ],
    ],
    [
      "\\ifcase\\lang a",
      [
        { text: "\\ifcase", muted: true },
        { text: "1a", muted: false },
      ],
    ],
    [
      "\\begin{tabular}[t]{@{}c@{}} n1 \\\\ \\hline n2 \\& m \\end{tabular}",
      [{ text: "n1 " }, { kind: "break" }, { text: "n2 & m", muted: false }],
    ],
    ["\\begin{tabular}{c} open", [{ text: "\\begin{tabular}{c}", muted: true }, { text: " open" }]],
    ["\\cmidrule(lr){2-3}x\\cline{1-2}", [{ kind: "text", text: "x" }]],
    [
      "\\begin{tabular}{c} a\\\\\\cline{1-1}\\cmidrule [1pt] (lr{.5em}) {1-1}\\addlinespace[2pt]b\\end{tabular}",
      [{ text: "a" }, { kind: "break" }, { text: "b" }],
    ],
    // A macro of the document with arguments shows what it prints, as do links.
    [
      "\\mail{ada@sea.org}!",
      [
        { text: "ada@sea.org", mono: true },
        { text: "!", mono: false },
      ],
    ],
    ["\\url{http://sea.org/~ada}", [{ text: "http://sea.org/~ada", mono: true, muted: false }]],
    ["\\href{http://sea.org}{Sea}", [{ text: "Sea", mono: false, muted: false }]],
    // Or a letter, as TeX takes it too.
    [
      "\\mail x!",
      [
        { text: "x", mono: true },
        { text: "!", mono: false },
      ],
    ],
    // A macro takes a control sequence without braces as its argument, as TeX does.
    [
      "\\comando\\G\\comando'\\ARG{letter}",
      [
        { text: "\\G'{", mono: true, muted: false },
        { text: "letter", mono: false },
        { text: "}", mono: true, muted: false },
      ],
    ],
    ["\\char'173\\char\"7D \\char`\\% \\string\\x\\string~", [{ text: "{}% \\x~", muted: false }]],
    // A logo's spacing and font commands print no text, in a macro's body or in the cell.
    [
      "The \\sbc{} \\kern2pt x \\hskip 3pt y \\LaTeXe",
      [
        { text: "The ", smallcaps: false },
        { text: "Teub", smallcaps: true },
        { text: "nerTeX x y LaTeX2ε", smallcaps: false, muted: false },
      ],
    ],
    // Boxes that overlap their neighbours or hide their height print what they hold.
    ["to \\llap{http://a.org/}\\rlap{b}\\smash{c}", [{ text: "to http://a.org/bc", muted: false }]],
    // Accents and letters as TeX prints them; the blank after `\}` is printed, after `\ss` not.
    [
      String.raw`M\"uller \c{c}a \ss e \~{} 5\} x`,
      [{ text: "Müller ça ße \u02dc 5} x", muted: false }],
    ],
  ])("reads %j", (content, pieces) => {
    const mail = "\\href{mailto:#1}{\\texttt{#1}}";
    const comando = "\\expandafter\\texttt\\expandafter{\\string#1}";
    const ARG = "\\texttt{\\char123}#1\\texttt{\\char125}";
    const sbc =
      "\\textsc{Teub}\\kern-.15em\\hbox to 2pt{ner}\\hspace*{1pt}\\fontsize{9}{11}\\selectfont\\TeX";
    const bodies: Record<string, string> = { empty: "", lang: "1", mail, comando, ARG, sbc };
    const macros = (name: string) =>
      name in bodies
        ? { body: bodies[name], arity: bodies[name].includes("#1") ? 1 : 0 }
        : undefined;
    expect(cellPieces(content, macros)).toMatchObject(pieces);
  });

  // A table's cells read the macros as TeX does where the table stands: a `\let` or `\def` in
  // the float around it holds there, and no longer after the float.
  it("reads a cell with the definitions made before its table", () => {
    const text = tex`\documentclass{article}\let\o\bfseries\begin{document}
\begin{table}\centering\def\R{\rule[-1ex]{0pt}{3ex}}\let \i\itshape
\begin{tabular}{l}
CELL
\end{tabular}
\end{table}
\begin{tabular}{l}
CELL
\end{tabular}
\end{document}`;
    const project = mergeMeanings([readDefinitions({ path: "", text })]);
    const [inside, after] = [...text.matchAll(/\\begin\{tabular\}/g)].map(({ index: at }) =>
      cellMeanings(meaningsAt(text, at, project), {}),
    );
    const cell = tex`\i or\R \o{} x`;
    expect(cellPieces(cell, inside)).toMatchObject([
      { kind: "text", text: "or", italic: true, bold: false },
      { kind: "text", text: " x", italic: true, bold: true },
    ]);
    expect(cellPieces(cell, after)).toMatchObject([
      { kind: "text", text: "ıor", italic: false, bold: false },
      { kind: "text", text: " x", italic: false, bold: true },
    ]);
  });

  it("reads a cell with a macro as defined before its table, though the document defines it again later", () => {
    const text = tex`\documentclass{article}\newcommand{\V}{first}\begin{document}
\begin{tabular}{l}
CELL
\end{tabular}
\renewcommand{\V}{second}
\begin{tabular}{l}
CELL
\end{tabular}
\end{document}`;
    const project = mergeMeanings([readDefinitions({ path: "", text })]);
    const cells = [...text.matchAll(/\\begin\{tabular\}/g)].map(({ index: at }) =>
      cellPieces(tex`\V`, cellMeanings(meaningsAt(text, at, project), {})),
    );
    expect(cells).toMatchObject([[{ text: "first" }], [{ text: "second" }]]);
  });

  // What a use of a macro of the document takes as its arguments, as TeX reads them.
  it.each([
    [
      tex`\g word rest`,
      [
        { text: "word", italic: true },
        { text: "rest", italic: false },
      ],
    ],
    [
      tex`\g{a b} c`,
      [
        { text: "a b", italic: true },
        { text: "c", italic: false },
      ],
    ],
    [tex`\p ab \p a b \p{a}b \p\x y`, [{ text: "(a/b) (a/b) (a/b) (X/y)", muted: false }]],
    [tex`\op ab \op[x]{y}`, [{ text: "o-ab x-y" }]],
    // A parameter text other than blanks, and a math shift as an argument, show as written.
    [
      tex`\q y. z`,
      [
        { text: tex`\q `, muted: true },
        { text: "y. z", muted: false },
      ],
    ],
    [tex`\p a$x$`, [{ text: tex`\p `, muted: true }, { text: "a" }, { kind: "math" }]],
  ])("reads the arguments of %j", (content, pieces) => {
    const text = tex`\def\g#1 {\textit{#1}}\def\q#1.{x}\def\p#1#2{(#1/#2)}\def\x{X}
\newcommand{\op}[2][o]{#1-#2}`;
    const definitions = mergeDefinitions([readDefinitions({ path: "", text })]);
    const lookup = cellMeanings({ definitions, aliases: null }, {});
    expect(cellPieces(content, lookup)).toMatchObject(pieces);
  });

  it.each([
    ["\\cellcolor{red!50} x", "rgb(242, 156, 154)"],
    ["\\cellcolor{red!50!blue}", "rgb(138, 84, 134)"],
    ["\\cellcolor[HTML]{FFA500}", "#FFA500"],
    ["\\cellcolor[rgb]{1,0.5,0}", "rgb(255, 128, 0)"],
    ["\\cellcolor{mauve}", null],
  ])("reads the colour of %j", (content, colour) => {
    expect(cellColour(content)).toBe(colour);
  });
});
