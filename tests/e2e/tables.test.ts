import { expect } from "vitest";
import type { Orvu, StartOptions } from "./harness/orvu";
import { buildDocument as build } from "./harness/tex";
import { test } from "./harness/test";

const paper = (body: string, preamble = "") =>
  `\\documentclass{article}\n${preamble}\\begin{document}\n${body}\n\\end{document}\n`;

const TABLE = [
  "\\begin{table}[htbp]",
  "  \\centering",
  "  \\begin{tabular}{ll}",
  "    \\toprule",
  "    Name & Share \\\\ % head",
  "    \\midrule",
  "    A    & 1     \\\\",
  "    \\bottomrule",
  "  \\end{tabular}",
  "\\end{table}",
].join("\n");

async function openInBlocks(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-table-grid [role=gridcell]");
}

function cell(row: number, column: number): string {
  return `.cm-table-grid [role=gridcell][data-row="${row}"][data-column="${column}"]`;
}

async function save(orvu: Orvu, pattern: RegExp): Promise<string> {
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("main.tex")).toMatch(pattern);
  return orvu.read("main.tex");
}

/** Opens the table's paper in the blocks mode and empties the cell of row 2, column 2 for typing. */
async function editEmptied(start: (options?: StartOptions) => Promise<Orvu>): Promise<Orvu> {
  const orvu = await start({
    project: { "main.tex": paper(TABLE, "\\usepackage{booktabs}\n") },
  });
  await openInBlocks(orvu);
  await (await orvu.find(cell(1, 1))).click();
  await orvu.find("[aria-label='Cell 2, 2']:focus");
  await orvu.press("Ctrl+A", "Backspace");
  return orvu;
}

test("text typed in a cell is saved at once, escaped, and the table still builds", async ({
  start,
}) => {
  const orvu = await editEmptied(start);
  await orvu.type("50%");
  const saved = await save(orvu, /A {4}& 50\\% {2}\\\\/);
  expect(saved).toContain("    Name & Share \\\\ % head\n");
  build(saved);
});

test("a cell's text, even one ending with a blank, is saved when the window closes at once", async ({
  start,
  desktop,
}) => {
  const orvu = await editEmptied(start);
  // A blank at the end holds the text in the cell until the cell is left, which a close is not.
  await orvu.type("Kept ");
  await desktop.close(await orvu.windowId());
  expect(await orvu.process.exited).toBe(0);
  expect(orvu.read("main.tex")).toMatch(/A {4}& Kept +\\\\/);
});

test("Tab fills a new row, and a [ in its first cell keeps the build going", async ({ start }) => {
  const orvu = await start({
    project: { "main.tex": paper(TABLE, "\\usepackage{booktabs}\n") },
  });
  await openInBlocks(orvu);
  await (await orvu.find(cell(1, 1))).click();
  await orvu.press("Tab");
  await orvu.find("[aria-label='Cell 3, 1']:focus");
  await orvu.type("[1]");
  await orvu.press("Tab");
  await orvu.type("R&D");
  const saved = await save(orvu, /\{\}\[1\] & R\\&D {2}\\\\\n {4}\\bottomrule/);
  build(saved);
  await orvu.press("Ctrl+Z");
  await save(orvu, /\{\}\[1\] & +\\\\\n/);
});

test("a merge, a row through it and a switch of rules each build and undo in one step", async ({
  start,
}) => {
  const grid = [
    "\\begin{tabular}{lll}",
    "  a & b & c \\\\",
    "  d & e & f \\\\",
    "  g & h & i \\\\",
    "\\end{tabular}",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": paper(grid) } });
  await openInBlocks(orvu);
  await (await orvu.find(cell(0, 0))).click();
  await orvu.press("Escape");
  await (await orvu.find(cell(0, 0))).click();
  await orvu.press("Shift+ArrowRight");
  await orvu.press("Shift+ArrowDown");
  await orvu.find(".cm-table-in-range");
  await orvu.press("Ctrl+Alt+Shift+M");
  const merged = await save(
    orvu,
    /\\usepackage\{multirow\}[^]*\\multicolumn\{2\}\{l\}\{\\multirow\{2\}\{\*\}\{a b d e\}\}/,
  );
  build(merged);

  await orvu.click("Booktabs");
  const ruled = await save(orvu, /\\usepackage\{booktabs\}[^]*\\toprule[^]*\\bottomrule/);
  build(ruled);

  await orvu.press("Ctrl+Z");
  await save(orvu, /^(?![^]*\\toprule)/);
});

/** Puts the cursor at the end of the line of the body that reads `text`, in the blocks mode. */
async function endOfLine(orvu: Orvu, text: string): Promise<void> {
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-content");
  await orvu.browser.$(`//div[contains(@class, "cm-line")][. = "${text}"]`).click();
  await orvu.press("End");
}

test("a Markdown row and Enter give a grid that Tab fills, with booktabs added once", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": paper("Intro.") } });
  await endOfLine(orvu, "Intro.");
  await orvu.press("Enter");
  await orvu.type("| Name | Share % |");
  await orvu.press("Enter");
  await orvu.find("[aria-label='Cell 2, 1']:focus");
  await orvu.type("[1]");
  await orvu.press("Tab");
  await orvu.type("R&D");
  await orvu.press("Tab");
  await orvu.find("[aria-label='Cell 3, 1']:focus");
  await orvu.type("50%");
  const saved = await save(orvu, /50\\%/);
  expect(saved.match(/\\usepackage\{booktabs\}/g)).toHaveLength(1);
  expect(saved).toContain("    Name  & Share \\% \\\\\n");
  expect(saved).toContain("    {}[1] & R\\&D     \\\\\n");
  build(saved);
});

test("entering and leaving a hand-aligned table changes no byte of it", async ({ start }) => {
  const aligned = [
    "\\begin{tabular}{@{}lcc@{}} % shares",
    "  \\toprule",
    "  \\multirow{2}{*}{Region} & \\multicolumn{2}{c}{Share}  \\\\ % by year",
    "  \\cmidrule(lr){2-3}",
    "                          &   2023   &   2024  \\\\",
    "  \\midrule",
    "  North  & 1 & 2 \\\\   % rough",
    "  \\bottomrule",
    "\\end{tabular}",
  ].join("\n");
  const text = paper(`Intro.\n\n${aligned}`, "\\usepackage{booktabs}\n\\usepackage{multirow}\n");
  const orvu = await start({ project: { "main.tex": text } });
  await endOfLine(orvu, "Intro.");
  await (await orvu.find(cell(1, 1))).click();
  await orvu.find("[aria-label='Cell 2, 2']:focus");
  await orvu.press("Tab", "Shift+Tab", "ArrowDown");
  await orvu.find("[aria-label='Cell 3, 2']:focus");
  await orvu.press("Escape");
  await orvu.type("More.");
  expect(await save(orvu, /More\./)).toBe(text.replace("\\end{document}", "More.\\end{document}"));
});

test("a table of 200 rows draws those in view, and still edits, scrolls and selects them all", async ({
  start,
}) => {
  const rows = Array.from({ length: 200 }, (_, row) => `  r${row}a & r${row}b \\\\`);
  const long = ["\\begin{tabular}{ll}", ...rows, "\\end{tabular}"].join("\n");
  const orvu = await start({ project: { "main.tex": paper(long) } });
  await openInBlocks(orvu);
  const drawn = () =>
    orvu.browser.execute(() => {
      const cells = document.querySelectorAll(".cm-table-grid [role=gridcell]");
      return new Set([...cells].map((it) => it.getAttribute("data-row"))).size;
    });
  expect(await drawn()).toBeLessThan(120);

  // Keyboard only: Down goes from row to row far past the rows first drawn.
  await (await orvu.find(cell(0, 1))).click();
  await orvu.find("[aria-label='Cell 1, 2']:focus");
  await orvu.press(...Array<string>(150).fill("ArrowDown"));
  await orvu.find("[aria-label='Cell 151, 2']:focus");
  const inView = () =>
    orvu.browser.execute(() => {
      const box = document.activeElement!.getBoundingClientRect();
      const view = document.querySelector(".cm-scroller")!.getBoundingClientRect();
      // Scrolling goes by whole pixels.
      return box.top >= view.top - 1 && box.bottom <= view.bottom + 1;
    });
  await expect.poll(inView).toBe(true);
  await orvu.type("x");
  await orvu.press("ArrowUp", "ArrowUp");
  await orvu.find("[aria-label='Cell 149, 2']:focus");
  expect(await drawn()).toBeLessThan(120);

  // Scrolled to the end by the pointer's wheel, the last rows are drawn to be clicked.
  await orvu.browser.execute(() => {
    const scroller = document.querySelector(".cm-scroller")!;
    scroller.scrollTop = scroller.scrollHeight;
  });
  await (await orvu.find(cell(199, 0))).click();
  await orvu.find("[aria-label='Cell 200, 1']:focus");
  await orvu.press("Ctrl+A", "Ctrl+A");
  const selected = await orvu.find("[aria-label='Selected cells']:focus");
  const text = await selected.getValue();
  expect(text.split("\n")).toHaveLength(200);
  expect(text).toContain("r0a\tr0b\n");
  expect(text).toContain("r150a\tr150bx\n");
  expect(await save(orvu, /r150bx/)).toMatch(/ r150a & r150bx \\\\\n +r151a & r151b +\\\\\n/);
});

test("a cell's field grows with the text typed into it and keeps all of it in sight", async ({
  start,
}) => {
  const orvu = await start({
    project: { "main.tex": paper(TABLE, "\\usepackage{booktabs}\n") },
  });
  await openInBlocks(orvu);
  const width = () =>
    orvu.browser.execute(() => {
      const field = document.activeElement as HTMLTextAreaElement;
      const box = field.closest("[role=gridcell]")!.getBoundingClientRect();
      return { cell: box.width, hidden: field.scrollWidth - field.clientWidth };
    });
  await (await orvu.find(cell(1, 1))).click();
  await orvu.find("[aria-label='Cell 2, 2']:focus");
  const before = await width();
  for (const word of [" and", " a good", " deal more", " text than fits"]) {
    await orvu.type(word);
    expect((await width()).hidden).toBeLessThanOrEqual(0);
  }
  expect((await width()).cell).toBeGreaterThan(before.cell + 100);
  await save(orvu, /A {4}& 1 and a good deal more text than fits \\\\/);
});

test("a table with \\verb is locked and offers Edit as text", async ({ start }) => {
  const verb = "\\begin{tabular}{ll}\n  \\verb|a&b| & c \\\\\n\\end{tabular}";
  const orvu = await start({ project: { "main.tex": paper(`Intro.\n\n${verb}`) } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.waitForText("This table uses \\verb, which the grid can't edit safely.");
  await orvu.click("Edit as text");
  await orvu.find(".cm-line.cm-block-source");
  expect(await orvu.count(".cm-table-grid")).toBe(0);
});

test("a spreadsheet block pasted into the last cell grows the table, and a copy inside keeps LaTeX", async ({
  start,
  desktop,
}) => {
  const grid = [
    "\\begin{tabular}{ll}",
    "  $x^2$ & \\textbf{a} \\\\",
    "  b      & c          \\\\",
    "\\end{tabular}",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": paper(`Intro.\n\n${grid}`) } });
  await openInBlocks(orvu);
  await (await orvu.find(cell(1, 1))).click();
  await orvu.find("[aria-label='Cell 2, 2']:focus");
  await desktop.setClipboard("10%\t20%\n30%\t40%\n");
  await orvu.press("Ctrl+V");
  await orvu.waitForText("Pasted 2 by 2 cells");
  let saved = await save(orvu, /40\\%/);
  expect(saved).toMatch(/ b +& 10\\% +& 20\\% \\\\\n +& 30\\% +& 40\\% \\\\\n/);
  build(saved);

  await (await orvu.find(cell(0, 0))).click();
  await orvu.press("Shift+ArrowRight");
  await orvu.find(".cm-table-in-range");
  await orvu.press("Ctrl+C");
  await expect.poll(() => desktop.clipboard()).toBe("$x^2$\t\\textbf{a}");
  await (await orvu.find(cell(2, 0))).click();
  await orvu.press("Ctrl+V");
  await orvu.waitForText("Pasted 1 by 2 cells");
  saved = await save(orvu, /\$x\^2\$ +& \\textbf\{a\} +& 40\\% \\\\\n\\end/);
  build(saved);
});

test("a long table in an included file keeps its head, and its packages go to the main file", async ({
  start,
}) => {
  const long = [
    "\\begin{longtable}{ll}",
    "  \\caption{Old}\\label{t:long} \\\\",
    "  \\toprule",
    "  Key & Value \\\\",
    "  \\midrule",
    "  \\endhead",
    "  \\bottomrule",
    "  \\endlastfoot",
    "  a   & 1     \\\\",
    "  b   & 2     \\\\",
    "\\end{longtable}",
    "",
  ].join("\n");
  const main = paper("\\input{part}", "\\usepackage{longtable}\n\\usepackage{booktabs}\n");
  const orvu = await start({ project: { "main.tex": main, "part.tex": long } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.click("part.tex");
  await orvu.fill("Caption", "Shares: 50% & more");
  await orvu.press("Enter");
  await orvu.find("[aria-label='Cell 1, 1']:focus");
  await orvu.press("ArrowDown");
  await orvu.find("[aria-label='Cell 2, 1']:focus");
  await orvu.press("Shift+ArrowDown");
  await orvu.find(".cm-table-in-range");
  await orvu.press("Ctrl+Alt+Shift+M");
  await orvu.waitForText("Merged the cells");
  await orvu.click("Row");
  await orvu.waitForText("Added a row");
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("main.tex")).toMatch(/\\usepackage\{multirow\}/);
  await expect
    .poll(() => orvu.read("part.tex"))
    .toMatch(/\\multirow\{2\}\{\*\}\{a b\}[^]*\\\\\n {2}\s+& +\\\\\n\\end/);
  const part = orvu.read("part.tex");
  expect(part).toContain("\\caption{Shares: 50\\% \\& more}\\label{t:long} \\\\");
  expect(part).toMatch(/\\midrule\n {2}\\endhead\n {2}\\bottomrule\n {2}\\endlastfoot\n/);
  build(orvu.read("main.tex").replace("\\input{part}", part));
});

test("a symbol chosen while a cell is edited goes into the cell, with its package", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": paper(TABLE, "\\usepackage{booktabs}\n") } });
  await openInBlocks(orvu);
  await (await orvu.find(cell(1, 1))).click();
  await orvu.find("[aria-label='Cell 2, 2']:focus");
  await orvu.press("Ctrl+A", "Backspace");
  await orvu.type("$$");
  await orvu.press("ArrowLeft", "Ctrl+Shift+M");
  await orvu.fill("Search symbols", "real numbers");
  await orvu.press("Enter");
  await orvu.find("[aria-label='Cell 2, 2']:focus");
  await orvu.type("^2");
  const saved = await save(orvu, /A {4}& \$\\mathbb\{R\}\^2\$ +\\\\/);
  expect(saved).toMatch(/\\usepackage\{amssymb\}/);
  expect(saved).toContain("\\begin{tabular}{ll}");
  build(saved);
});

test("a formula inserted while a cell is edited goes into the cell as in-line math", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": paper(TABLE, "\\usepackage{booktabs}\n") } });
  await openInBlocks(orvu);
  await (await orvu.find(cell(1, 0))).click();
  await orvu.find("[aria-label='Cell 2, 1']:focus");
  await orvu.press("End", "Ctrl+Alt+Shift+E");
  await orvu.find("[role=dialog][aria-label='Insert equation']");
  expect(await orvu.count("[role=radiogroup][aria-label=Placement]")).toBe(0);
  await orvu.find("[aria-label='Equation source']:focus");
  await orvu.type("x^2");
  await orvu.press("Enter");
  await orvu.find("[aria-label='Cell 2, 1']:focus");
  build(await save(orvu, /A\$x\^2\$ & 1 +\\\\/));
});

test("a caption typed in a long table is saved by Ctrl+S at once", async ({ start }) => {
  const long = ["\\begin{longtable}{ll}", "  a & 1 \\\\", "\\end{longtable}"].join("\n");
  const orvu = await start({
    project: { "main.tex": paper(long, "\\usepackage{longtable}\n") },
  });
  await openInBlocks(orvu);
  await (await orvu.find(".cm-table-caption-field")).click();
  await orvu.type("Shares 50%");
  const saved = await save(orvu, /\\caption\{Shares 50\\%\}\\\\/);
  build(saved);
});

test("a grid is in the document's language", async ({ start }) => {
  const preamble = "\\usepackage[ngerman]{babel}\n\\usepackage{booktabs}\n";
  const orvu = await start({ project: { "main.tex": paper(TABLE, preamble) } });
  await openInBlocks(orvu);
  const language = () =>
    orvu.browser.execute(() => document.querySelector(".cm-table-grid")?.getAttribute("lang"));
  await expect.poll(language).toBe("de");
});

test("a formula typed quickly ends with no completion list, and Enter saves it", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": paper("Text.") } });
  // Pressed once the editor has the focus: the formula goes to its cursor.
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+Alt+Shift+E");
  await orvu.find("[aria-label='Equation source']:focus");
  await orvu.type("\\frac{a}{b}+\\sqrt{x}");
  expect(await orvu.count(".cm-tooltip-autocomplete")).toBe(0);
  await orvu.press("Enter");
  await expect.poll(() => orvu.count("[role=dialog][aria-label='Insert equation']")).toBe(0);
  await save(orvu, /\$\\frac\{a\}\{b\}\+\\sqrt\{x\}\$/);
});

test("rows and columns move by their menus, keys and grips, and not across merged cells", async ({
  start,
}) => {
  const grid = [
    "\\begin{tabular}{lll}",
    "  \\multirow{2}{*}{a} & b & c \\\\",
    "  & e & f \\\\",
    "  g & h & i \\\\",
    "\\end{tabular}",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": paper(grid, "\\usepackage{multirow}\n") } });
  await openInBlocks(orvu);
  const entry = async (label: string) =>
    (await orvu.find(".cm-table-menu")).$(`button*=${label}`).getElement();
  const announced = () =>
    orvu.browser.execute(() =>
      Array.from(document.querySelectorAll("body > [aria-live=polite]"), (it) => it.textContent),
    );

  // The last row lies under a cell that spans the two above it.
  await orvu.click("Row 3 options");
  expect(await (await entry("Move row up")).isEnabled()).toBe(false);
  expect(await (await entry("Move row down")).isEnabled()).toBe(false);
  expect(await orvu.text(".cm-table-menu")).toContain("Move row up\nCtrl+Alt+Shift+Up");
  await orvu.press("Escape");
  await orvu.click("Column 3 options");
  await (await entry("Move column left")).click();
  await save(orvu, /\{a\} & c & b \\\\\n {21}& f & e \\\\\n {2}g {18}& i & h \\\\/);

  await (await orvu.find(cell(2, 2))).click();
  await orvu.press("Ctrl+Alt+Shift+ArrowUp");
  await expect.poll(announced).toContain("Rows with merged cells can't move");
  await orvu.press("Ctrl+Alt+Shift+ArrowLeft");
  await save(orvu, /\{a\} & b & c \\\\\n {21}& e & f \\\\\n {2}g {18}& h & i \\\\/);

  // The first column's grip, dragged past the last one.
  const grip = async (label: string) =>
    orvu.browser.getElementRect((await orvu.find(`[aria-label='${label}']`)).elementId);
  const from = await grip("Column 1 options");
  const to = await grip("Column 3 options");
  const y = Math.round(from.y + from.height / 2);
  await orvu.browser
    .action("pointer")
    .move({ x: Math.round(from.x + from.width / 2), y })
    .down()
    .move({ x: Math.round(from.x + from.width / 2 + 10), y })
    .move({ x: Math.round(to.x + to.width - 2), y })
    .up()
    .perform();
  await expect.poll(announced).toContain("Moved column 1 to position 3");
  await save(orvu, /\{lll\}\n {2}b & c & \\multirow\{2\}\{\*\}\{a\} \\\\\n {2}e & f & {20}\\\\/);
});

test("a table whose cells end in a control space opens as a grid in the blocks and visual modes", async ({
  start,
}) => {
  const grid = [
    "\\begin{tabular}{ll}",
    "Dr.\\ Who & Doctor \\\\",
    "Smith & Prof.\\ \\\\",
    "\\end{tabular}",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": paper(grid) } });
  for (const mode of ["blocks", "visual"]) {
    await orvu.changeSettings({ editorMode: mode });
    await orvu.waitForText("Prof.", ".cm-table-grid");
    expect(await orvu.text(cell(1, 1))).toBe("Prof.");
    expect(await orvu.text(cell(0, 0))).toBe("Dr. Who");
  }
  expect(orvu.pageErrors()).toEqual([]);
});

test("a table's cells and caption print the \\let and \\def made before them, and unbraced arguments, as TeX does", async ({
  start,
}) => {
  const table = [
    "\\begin{table}",
    "\\centering\\def\\R{\\rule[-1ex]{0pt}{3ex}}\\let \\i\\itshape",
    "\\begin{tabular}{ll}",
    "\\i or\\R & \\p ab \\\\",
    "\\i 10pt & \\g word rest \\\\",
    "\\end{tabular}",
    "\\caption{\\i Options}",
    "\\end{table}",
  ].join("\n");
  const preamble = "\\def\\p#1#2{(#1/#2)}\n\\def\\g#1 {[#1]}\n";
  const orvu = await start({ project: { "main.tex": paper(table, preamble) } });
  for (const mode of ["blocks", "visual"]) {
    await orvu.changeSettings({ editorMode: mode });
    await orvu.waitForText("10pt", ".cm-table-grid");
    expect(await orvu.text(cell(0, 0))).toBe("or");
    expect(await orvu.text(cell(1, 0))).toBe("10pt");
    expect(await orvu.count(`${cell(1, 0)} .cm-table-italic`)).toBe(1);
    expect(await orvu.text(cell(0, 1))).toBe("(a/b)");
    expect(await orvu.text(cell(1, 1))).toBe("[word]rest");
    // Blocks mode draws the caption apart from the text, and Visual mode in it.
    const caption = mode === "blocks" ? ".cm-block-caption" : ".cm-content";
    await orvu.waitForText("Options", caption);
    expect(await orvu.text(caption)).not.toContain("ı");
  }
  expect(orvu.pageErrors()).toEqual([]);
});

test("a table the grid can't edit shows the rows it read as cells and the rest as its text", async ({
  start,
  desktop,
}) => {
  const grid = [
    "\\begin{tabular}{ll}",
    "  Name & Code \\\\",
    "  \\hline",
    "  Tab & \\verb|&| \\\\",
    "  End & x \\\\",
    "\\end{tabular}",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": paper(grid) } });
  await openInBlocks(orvu);
  expect(await orvu.text(cell(0, 1))).toBe("Code");
  expect(await orvu.text(".cm-table-unread")).toBe("  Tab & \\verb|&| \\\\\n  End & x \\\\");
  await orvu.waitForText("This table uses \\verb", ".cm-table-toolbar");
  await (await orvu.find(cell(0, 0))).click();
  await orvu.find("[aria-label='Selected cells']:focus");
  await orvu.screenshot("tables-locked");

  // The rows' text is selected with the mouse and copied, as any text.
  const unread = await orvu.browser.getElementRect((await orvu.find(".cm-table-unread")).elementId);
  const [x, y] = [Math.round(unread.x + 4), Math.round(unread.y + unread.height - 4)];
  await orvu.browser
    .action("pointer")
    .move({ x: Math.round(unread.x + 4), y: Math.round(unread.y + 6) })
    .down()
    .move({ x, y, duration: 200 })
    .move({ x: Math.round(unread.x + unread.width - 4), y, duration: 200 })
    .up()
    .perform();
  await orvu.press("Ctrl+C");
  await expect.poll(() => desktop.clipboard()).toMatch(/Tab & \\verb\|&\| \\\\\n {2}End & x/);
  expect(orvu.pageErrors()).toEqual([]);
});

/** Of each column head, whether its text is cut; of the grid, whether its last rule is in view. */
function gridLayout(orvu: Orvu) {
  return orvu.browser.execute(() => {
    // What scrolls sideways, and whose client area leaves out its scroll bar.
    const grid = document.querySelector<HTMLElement>(".cm-table-grid [role=grid]")!.parentElement!;
    const heads = [...grid.querySelectorAll<HTMLElement>('[role=gridcell][data-row="0"]')];
    const rules = [...grid.querySelectorAll<HTMLElement>(".cm-table-rule")];
    const last = rules.at(-1)!.getBoundingClientRect();
    const top = grid.getBoundingClientRect().top;
    const box = { top, bottom: top + grid.clientHeight };
    const total = grid.querySelector<HTMLElement>(
      '[role=gridcell][data-row="1"][data-column="6"]',
    )!;
    return {
      cut: heads
        .filter((head) => head.scrollWidth > head.clientWidth + 1)
        .map((head) => head.textContent),
      lastRuleShown: last.bottom <= box.bottom && last.top >= box.top,
      scrollsDown: grid.scrollHeight > grid.clientHeight + 1,
      totalWidth: Math.round(total.getBoundingClientRect().width),
    };
  });
}

test("a wide grid shows every column head and its last rule at 720 and 1440 pixels", async ({
  start,
}) => {
  const grid = [
    "\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}llllllr}",
    "  \\toprule",
    "  Site & Notes & Depth & Sample & Observer & Weather & Total \\\\",
    "  \\midrule",
    "  North shore & Calm water, a long wrapped remark & 3 m & S-1 & Ann & Fair & 12 \\\\",
    "  South & \\begin{tabular}{c} n1 \\\\ n2 \\end{tabular} & 5 m & S-2 & Bo & Rain & 7 \\\\",
    "  \\bottomrule",
    "\\end{tabular*}",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": paper(grid, "\\usepackage{booktabs}\n") } });
  await openInBlocks(orvu);
  expect(await orvu.text(cell(2, 1))).toMatch(/^n1\s*n2$/);
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await expect
        .poll(() => gridLayout(orvu))
        .toMatchObject({
          cut: [],
          lastRuleShown: true,
          scrollsDown: false,
        });
      expect((await gridLayout(orvu)).totalWidth).toBeLessThan(80);
      await orvu.screenshot(`tables-grid-${theme}-${width}`);
    }
  }
});

test("a grid wider than the editor keeps its last row above its sideways scroll bar", async ({
  start,
}) => {
  const letters = "abgdezhjiklmnxoprcstufqyw".split("");
  const grid = [
    "\\begin{table}[bt]\\tabcolsep4pt",
    "\\thrule",
    "\\centering",
    "\\begin{tabular}{*{25}c}",
    `${letters.map((letter) => `\\g ${letter}`).join(" &")} \\\\`,
    `   ${letters.join(" &    ")}`,
    "\\end{tabular}",
    "\\caption{Keys and letters}\\label{t:keys}",
    "\\bhrule",
    "\\end{table}",
  ].join("\n");
  const remark = (length: number) =>
    "Some remarks on keys and letters, printed in the fonts of the package. "
      .repeat(Math.ceil(length / 71))
      .slice(0, length);
  const body = [
    "\\maketitle",
    "{\\columnseprule=0.4pt",
    "\\begin{multicols}{2}",
    "\\tableofcontents",
    "\\end{multicols}}",
    "",
    "\\section{Introduction}",
    remark(428),
    "",
    "{\\tolerance=9999",
    `${remark(195)}\\par}`,
    "",
    "These remarks are about the fonts that are available on the",
    remark(684),
    ...[387, 807, 839, 196].flatMap((length) => ["", remark(length)]),
    "",
    "\\section{Usage}",
    "The package is loaded in the usual way, but there are some simple rules to follow:",
    "\\begin{quote}",
    "\\texttt{\\string\\usepackage}\\opt{options}\\Marg{keys}",
    "\\end{quote}",
    grid,
  ].join("\n");
  const orvu = await start({ project: { "main.tex": paper(body) } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-content");
  // The undefined macros of the table stop the build; the grid is reached after it.
  await orvu.waitForText("1 error");
  // Scrolled down to as a reader would, so that the grid is drawn on the way.
  await expect
    .poll(() =>
      orvu.browser.execute(() => {
        const found = document.querySelector(".cm-table-grid [role=gridcell]");
        if (found) found.scrollIntoView();
        else document.querySelector<HTMLElement>(".cm-scroller")!.scrollTop += 700;
        return found !== null;
      }),
    )
    .toBe(true);
  await expect
    .poll(() =>
      orvu.browser.execute(() => {
        const scroller = document.querySelector<HTMLElement>(".cm-table-scroller")!;
        const bottom = scroller.getBoundingClientRect().top + scroller.clientHeight;
        const last = [...scroller.querySelectorAll('[role=gridcell][data-row="1"]')];
        return {
          wide: scroller.scrollWidth > scroller.clientWidth,
          lastRowCut: last.some((cell) => cell.getBoundingClientRect().bottom > bottom + 1),
        };
      }),
    )
    .toEqual({ wide: true, lastRowCut: false });
});

/** The cells whose text runs out of their box, and the pairs of cells that lie over each other. */
function cellsOverlaid(orvu: Orvu) {
  return orvu.browser.execute(() => {
    const found: string[] = [];
    const cells = [...document.querySelectorAll<HTMLElement>(".cm-table-grid [role=gridcell]")];
    const name = (it: HTMLElement) => `${it.dataset.row},${it.dataset.column}`;
    cells.forEach((one, index) => {
      if (one.scrollHeight > one.clientHeight + 1) found.push(`${name(one)} runs out`);
      const a = one.getBoundingClientRect();
      for (const other of cells.slice(index + 1)) {
        const b = other.getBoundingClientRect();
        const across = Math.min(a.right, b.right) - Math.max(a.left, b.left);
        const down = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
        if (across > 1 && down > 1) found.push(`${name(one)} over ${name(other)}`);
      }
    });
    return found;
  });
}

test("a fill column's wrapped text keeps to its row as the window and its neighbours change", async ({
  start,
}) => {
  const long = "Calm water and a long remark that wraps over the line, with more of it and more";
  const grid = [
    "\\begin{tabularx}{\\linewidth}{lXr}",
    "  Site  & Notes & Total \\\\",
    `  North & ${long} & 12 \\\\`,
    "  East  & Dry & 2 \\\\",
    "\\end{tabularx}",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": paper(grid, "\\usepackage{tabularx}\n") } });
  await openInBlocks(orvu);
  await orvu.setTheme("dark");
  for (const width of [1000, 720]) {
    await orvu.resize(width, 900);
    await expect.poll(() => cellsOverlaid(orvu), { message: `at ${width} pixels` }).toEqual([]);
  }
  // A neighbour that grows narrows the fill column, and its text wraps to more lines.
  await (await orvu.find(cell(1, 0))).click();
  await orvu.find("[aria-label='Cell 2, 1']:focus");
  await orvu.type(" and its far shore");
  await orvu.press("Escape");
  await expect.poll(() => cellsOverlaid(orvu), { message: "after the neighbour grew" }).toEqual([]);
  expect(orvu.pageErrors()).toEqual([]);
});
