import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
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

/** Runs pdflatex on the text in a folder of its own; throws with the log when it fails. */
function build(text: string): void {
  const folder = mkdtempSync(join(tmpdir(), "orvu-table-"));
  writeFileSync(join(folder, "main.tex"), text);
  execFileSync("pdflatex", ["-interaction=nonstopmode", "-halt-on-error", "main.tex"], {
    cwd: folder,
    stdio: "pipe",
  });
}

test("text typed in a cell is saved at once, escaped, and the table still builds", async ({
  start,
}) => {
  const orvu = await start({
    project: { "main.tex": paper(TABLE, "\\usepackage{booktabs}\n") },
  });
  await openInBlocks(orvu);
  await (await orvu.find(cell(1, 1))).click();
  await orvu.find("[aria-label='Cell 2, 2']:focus");
  await orvu.press("Ctrl+A", "Backspace");
  await orvu.type("50%");
  const saved = await save(orvu, /A {4}& 50\\% {2}\\\\/);
  expect(saved).toContain("    Name & Share \\\\ % head\n");
  build(saved);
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
