import { percentile, median, type Figure } from "./runner/figure";
import { withOrvu } from "./runner/program";

const ROWS = 300;
const row = (index: number) =>
  `    ${Array.from({ length: 8 }, (_, column) => `r${index}c${column}`).join(" & ")} \\\\`;
const TABLE = [
  "\\begin{tabular}{llllllll}",
  "    \\toprule",
  ...Array.from({ length: ROWS }, (_, index) => row(index)),
  "    \\bottomrule",
  "\\end{tabular}",
].join("\n");
const PAPER = `\\documentclass{article}\n\\usepackage{booktabs}\n\\begin{document}\n${TABLE}\n\\end{document}\n`;

/** Runs in the page: scrolls the editor until the grid draws `row`, a long table drawing only some. */
async function scrollToRow(row: number): Promise<void> {
  const scroller = document.querySelector(".cm-scroller")!;
  const selector = `.cm-table-grid [role=gridcell][data-row="${row}"]`;
  while (!document.querySelector(selector)) {
    scroller.scrollTop += 300;
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  document.querySelector(selector)!.scrollIntoView({ block: "center" });
}

/** Runs in the page: the script and layout time of each key typed into the cell being edited. */
async function typeInCell(text: string): Promise<number[]> {
  const times: number[] = [];
  for (const character of text) {
    await new Promise((resolve) => setTimeout(resolve, 60));
    const start = performance.now();
    document.execCommand("insertText", false, character);
    await Promise.resolve();
    // What the web view lays out before it can show the key.
    void document.body.offsetHeight;
    times.push(performance.now() - start);
  }
  return times;
}

/** Runs in the page: the time from leaving a changed cell until the next frame, back and forth. */
async function leaveChangedCells(runs: number): Promise<number[]> {
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    document.execCommand("insertText", false, "x");
    const start = performance.now();
    const key = { key: "Tab", code: "Tab", shiftKey: run % 2 === 1 };
    document.activeElement!.dispatchEvent(
      new KeyboardEvent("keydown", { ...key, bubbles: true, cancelable: true }),
    );
    await new Promise((resolve) => requestAnimationFrame(resolve));
    times.push(performance.now() - start);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return times;
}

/** Runs in the page: the time until the grid counts one row more after Ctrl+Alt+Down. */
async function insertRows(runs: number): Promise<number[]> {
  const times: number[] = [];
  const rows = () => document.querySelector(".cm-table-grid [role=grid]")!.ariaRowCount;
  for (let run = 0; run < runs; run++) {
    const before = rows();
    const field = document.activeElement!;
    const start = performance.now();
    const chord = { key: "ArrowDown", code: "ArrowDown", ctrlKey: true, altKey: true };
    field.dispatchEvent(
      new KeyboardEvent("keydown", { ...chord, bubbles: true, cancelable: true }),
    );
    while (rows() === before) await new Promise((resolve) => requestAnimationFrame(resolve));
    times.push(performance.now() - start);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  return times;
}

export default async function* (): AsyncIterable<Figure> {
  yield* withOrvu({ project: { "main.tex": PAPER } }, async function* (orvu) {
    await orvu.changeSettings({ editorMode: "blocks" });
    await orvu.find(".cm-table-grid [role=gridcell]");
    await orvu.browser.execute(scrollToRow, 150);
    const cell = await orvu.find('.cm-table-grid [role=gridcell][data-row="150"][data-column="3"]');
    await cell.click();
    await orvu.find(".cm-table-grid textarea.cm-table-field:focus");
    const keys = await orvu.browser.execute(typeInCell, "typed into a cell ".repeat(3));
    const name = `A keystroke in a cell of a ${ROWS} × 8 table`;
    yield { name: `${name} (median)`, value: median(keys), unit: "ms", target: 16 };
    yield {
      name: `${name} (95th percentile)`,
      value: percentile(keys, 0.95),
      unit: "ms",
      target: 16,
    };
    const written = await orvu.browser.execute(leaveChangedCells, 9);
    const through = `Leaving a changed cell of a ${ROWS} × 8 table, until the next frame (median)`;
    yield { name: through, value: median(written), unit: "ms", target: 100 };
    const inserted = await orvu.browser.execute(insertRows, 9);
    const insert = `Inserting a row in a ${ROWS} × 8 table (median)`;
    yield { name: insert, value: median(inserted), unit: "ms", target: 100 };
  });
}
