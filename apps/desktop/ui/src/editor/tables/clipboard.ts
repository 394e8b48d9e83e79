/** What a grid puts on the clipboard and what it makes of a paste. */
import { escapeText } from "@/latex/tables/cell-text";
import { parseClipboard } from "@/latex/tables/clipboard";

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
