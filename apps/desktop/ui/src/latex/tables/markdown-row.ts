/** A row written as `| Name | Share |` that becomes a LaTeX table. */
import { normaliseCellText } from "./cell-text";
import { displayWidth } from "./table";

const MAX_CELLS = 32;

/** The cells of a line `| a | b |`; null for any other line. `\|` is a bar inside a cell. */
export function markdownCells(line: string): string[] | null {
  const row = line.trim();
  if (row.length < 2 || !row.startsWith("|") || !row.endsWith("|") || row.endsWith("\\|")) {
    return null;
  }
  if (/^[|:\-\s]*$/.test(row)) return null;
  const cells = row
    .slice(1, -1)
    .split(/(?<!\\)\|/)
    .map((cell) => cell.replaceAll("\\|", "|").trim());
  return cells.length <= MAX_CELLS ? cells : null;
}

/**
 * The table float that a Markdown row stands for: the row as its header and one empty row under
 * it, with booktabs rules. Every line starts with `indent`; `step` sets each level further in.
 */
export function tableFromRow(cells: readonly string[], indent: string, step: string): string {
  const header = cells.map((cell) => normaliseCellText(cell));
  const widths = header.map(displayWidth);
  const row = (texts: string[]) =>
    texts.map((text, index) => text + " ".repeat(widths[index] - displayWidth(text))).join(" & ");
  const inner = indent + step;
  const body = inner + step;
  return [
    `${indent}\\begin{table}[htbp]`,
    `${inner}\\centering`,
    `${inner}\\caption{}`,
    `${inner}\\begin{tabular}{${"l".repeat(cells.length)}}`,
    `${body}\\toprule`,
    `${body}${row(header)} \\\\`,
    `${body}\\midrule`,
    `${body}${row(header.map(() => ""))} \\\\`,
    `${body}\\bottomrule`,
    `${inner}\\end{tabular}`,
    `${indent}\\end{table}`,
  ].join("\n");
}
