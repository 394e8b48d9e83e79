/** What a grid puts on the clipboard and what it makes of a paste. */
import { announce } from "@/kit/announce";
import { escapeText } from "@/latex/tables/cell-text";
import { parseClipboard } from "@/latex/tables/clipboard";
import { cellsText, clearCells, pasteCells, setCellContent } from "@/latex/tables/operations";
import type { Grid } from "./grid";

const LOOKS_LIKE_LATEX = /\\[a-zA-Z]|\$[^$]+\$/;

/** The text that a grid of this page copied last, shared by all its grids. */
let ownCopy: string | null = null;

/** Remembers `text` as the grid's own copy, which a paste then takes as LaTeX cells. */
export function rememberCopy(text: string): void {
  ownCopy = text;
}

/** A paste as cell texts: one value, or a block of rows. LaTeX stays; other text is escaped. */
export type Pasted = { value: string } | { cells: string[][] };

export function pastedCells(plain: string, html: string): Pasted {
  const parsed = parseClipboard(plain, html, ownCopy);
  const isOwn =
    ownCopy !== null &&
    plain.replace(/\r\n?/g, "\n").replace(/\n+$/, "") === ownCopy.replace(/\n+$/, "");
  const asLatex = (text: string, latex: boolean) =>
    latex || isOwn || LOOKS_LIKE_LATEX.test(text) ? text : escapeText(text);
  if (!parsed) return { value: asLatex(plain, false) };
  return { cells: parsed.cells.map((row) => row.map((text) => asLatex(text, parsed.latex))) };
}

/** Copies the range of `grid`, and clears it for a cut. */
export function copyCells(grid: Grid, event: ClipboardEvent, cut: boolean): void {
  const range = grid.range();
  if (!range || !event.clipboardData) return;
  event.preventDefault();
  const text = cellsText(grid.table, range);
  event.clipboardData.setData("text/plain", text);
  rememberCopy(text);
  if (cut && !grid.locked) {
    grid.writer.change(clearCells(grid.table, range), grid.focus, "Cut the cells");
    if (grid.focus) grid.select(grid.focus, grid.corner);
  }
}

/** Pastes into `grid`: one value into the focus cell, or a block of cells from its top left. */
export function pasteInto(grid: Grid, event: ClipboardEvent): void {
  const data = event.clipboardData;
  if (!data || grid.locked || !grid.focus) return;
  const pasted = pastedCells(data.getData("text/plain"), data.getData("text/html"));
  if ("value" in pasted) {
    // In a cell being edited a single value is ordinary typing.
    if (grid.mode === "edit") return;
    event.preventDefault();
    const { row, column } = grid.focus;
    const result = setCellContent(grid.table, row, column, pasted.value);
    grid.writer.change(result, grid.focus, "Pasted");
    grid.select(grid.focus);
    return;
  }
  event.preventDefault();
  grid.writer.writeThrough(false);
  const range = grid.range();
  const top = grid.mode === "range" && range ? range.top : grid.focus.row;
  const left = grid.mode === "range" && range ? range.left : grid.focus.column;
  const { cells } = pasted;
  const width = Math.max(...cells.map((row) => row.length));
  const result = pasteCells(grid.table, top, left, cells);
  if (!result) return;
  if (!grid.writer.apply(result, false)) return;
  grid.select(
    { row: top + cells.length - 1, column: left + width - 1 },
    { row: top, column: left },
  );
  announce(`Pasted ${cells.length} by ${width} cells`);
}
