// The pages that a run of `\includepdf` commands takes from one file.

import type { Block } from "./block";

/** The block at `index` and the `\includepdf`s of the same file that directly follow it. */
export function pdfRun(text: string, blocks: readonly Block[], index: number): Block[] {
  const run = [blocks[index]];
  for (const next of blocks.slice(index + 1)) {
    const last = run[run.length - 1];
    const alike = next.scaffold === "pdf" && next.args[0] === last.args[0];
    if (!alike || text.slice(last.to, next.from).trim() !== "") break;
    run.push(next);
  }
  return run;
}

const cleaned = (pages: string) => pages.replace(/[{}\s]/g, "");

export function joinPages(selections: readonly string[]): string {
  if (selections.length === 1) return selections[0];
  const pages = selections.map((selection) => cleaned(selection) || "1");
  const inRow = pages.every((page, index) => page === String(Number(pages[0]) + index));
  return inRow ? `${pages[0]}-${pages.at(-1)}` : pages.join(",");
}

export function describePages(selection: string): string {
  const pages = cleaned(selection) || "1";
  if (pages === "-") return "All pages";
  if (/^\d+$/.test(pages)) return `Page ${pages}`;
  return `Pages ${pages.replaceAll(",", ", ").replace(/-$/, " to end").replace(/^-/, "1-")}`;
}

export function includesFirstPage(selection: string): boolean {
  return /^(?:$|-|1(?:$|[-,]))/.test(cleaned(selection));
}
