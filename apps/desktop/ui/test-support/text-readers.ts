import { prepareEntry } from "@/latex/bibtex/adding";
import { readBibEntries } from "@/latex/bibtex/entries";
import { recogniseIdentifier } from "@/latex/bibtex/identifiers";
import { figurePanels } from "@/latex/blocks/figure-panels";
import { readBlocks } from "@/latex/blocks/read-blocks";
import { isGermanDocument } from "@/latex/citations/german";
import { noteNumbers } from "@/latex/citations/note-numbers";
import { listedKeys } from "@/latex/citations/reference-list";
import { computeFile } from "@/latex/document/model";
import { HeaderProvider } from "@/latex/header/header";
import { parsePreamble } from "@/latex/preamble/read";
import { applyPreset } from "@/latex/presets/apply";
import { documentFamily } from "@/latex/presets/document-family";
import { PRESETS } from "@/latex/presets/presets";
import { presetWarnings } from "@/latex/presets/warnings";
import {
  readAuxInputs,
  readBblLabels,
  readBibcites,
  readLabels,
} from "@/latex/readers/build-marks";
import { mathMacros, mergeDefinitions, readDefinitions } from "@/latex/readers/definitions";
import { readOutline, readTitle } from "@/latex/readers/outline";
import { countWords } from "@/latex/readers/word-count";
import { expandMacros } from "@/latex/scan/expansion";
import { referenceContext, referenceEdits } from "@/latex/references";
import { acceptMarks, reviewMarks } from "@/latex/review-marks";
import { parseLatex } from "@/latex/syntax/parser";
import { acronymDefinitions } from "@/latex/visual/acronyms";
import { walkText } from "@/latex/visual/walk";
import { lineEnd, lineStart } from "@/latex/scan/lines";
import { parseClipboard } from "@/latex/tables/clipboard";
import { normaliseCellText } from "@/latex/tables/cell-text";
import { caption, cellsText } from "@/latex/tables/operations";
import { cellColour, cellPieces, rowColour } from "@/latex/tables/pieces";
import {
  cellOwner,
  drawnRules,
  headerRule,
  neededPackages,
  readTable,
  rowCells,
  ruleStyle,
  TABLE_ENVIRONMENTS,
  writeTable,
  type Table,
} from "@/latex/tables/table";
import { findPicture } from "@/latex/tikz/find-picture";
import { read as readPicture } from "@/latex/tikz/picture";
import {
  barsOf,
  columnTrack,
  hiddenColumns,
  ruleLanes,
  rowTracks,
  specAlignment,
} from "@/editor/tables/layout";

/** Every table of the text, as the grid reads it: the whole lines from `\begin` to its `\end`. */
export function tablesIn(text: string, most = 4): { from: number; source: string }[] {
  const found: { from: number; source: string }[] = [];
  const opening = /\\begin\{(tabular\*?|tabularx|tabulary|longtable)\}/g;
  for (let match = opening.exec(text); match && found.length < most; match = opening.exec(text)) {
    if (!TABLE_ENVIRONMENTS.includes(match[1])) continue;
    const close = text.indexOf(`\\end{${match[1]}}`, match.index);
    if (close < 0) continue;
    const from = lineStart(text, match.index);
    found.push({ from, source: text.slice(from, lineEnd(text, close)) });
  }
  return found;
}

/** All that the grid reads of a table: the model, its cells as shown, its layout and its text. */
export function showTable(table: Table): unknown[] {
  const shown: unknown[] = [ruleStyle(table), headerRule(table), neededPackages(table)];
  shown.push(rowTracks(table), [...hiddenColumns(table)], caption(table));
  const whole = {
    top: 0,
    left: 0,
    bottom: table.rows.length - 1,
    right: table.spec.columns.length - 1,
  };
  if (table.rows.length > 0) shown.push(cellsText(table, whole));
  shown.push(table.spec.columns.map(columnTrack), table.spec.separators.map(barsOf));
  shown.push(drawnRules(table).map(ruleLanes));
  for (const [index, row] of table.rows.entries()) {
    shown.push(rowColour(row.prefix), rowCells(table, index));
    for (const [column, cell] of row.cells.entries()) {
      shown.push(cellOwner(table, index, column));
      if (!cell) continue;
      shown.push(cellPieces(cell.content), cellColour(cell.content));
      shown.push(normaliseCellText(cell.content), specAlignment(cell.columnSpec ?? ""));
    }
  }
  const written = writeTable({ ...table, dirty: true, specDirty: true });
  shown.push(written, readTable(written));
  return shown;
}

function readTables(text: string): unknown[] {
  return tablesIn(text).map(({ source }) => {
    const table = readTable(source);
    return table && showTable(table);
  });
}

/** Every picture of the text as the canvas reads it. */
function readPictures(text: string): unknown[] {
  const pictures: unknown[] = [];
  const opening = /\\begin\{tikzpicture\}/g;
  for (let match = opening.exec(text); match && pictures.length < 4; match = opening.exec(text)) {
    const range = findPicture(text, match.index, match.index + 1);
    if (range) pictures.push(readPicture(text.slice(range.from, range.to)));
  }
  return pictures;
}

const definitionsOf = (text: string) => mergeDefinitions([readDefinitions({ path: "", text })]);

const ignore = () => undefined;
const header = new HeaderProvider({
  path: () => "main.tex",
  definitions: () => new Map(),
  bibFiles: () => [],
  openLayout: ignore,
  openDefinition: ignore,
  editDefinition: ignore,
});
const choice = { preset: PRESETS[0], bibFiles: ["refs.bib"] };

/** The readers that take a whole file, by name. Each must accept any text. */
export const TEXT_READERS: Record<string, (text: string) => unknown> = {
  "syntax tree": parseLatex,
  "word count": countWords,
  outline: (text) => [readOutline(text), readTitle(text)],
  definitions: (text) => [definitionsOf(text), mathMacros(text)],
  "macro expansion": (text) => expandMacros(text, definitionsOf(text)),
  acronyms: (text) => acronymDefinitions(text, ""),
  "document model": (text) => computeFile("main.tex", text),
  "parse and visual walk": (text) => walkText(text, { definitions: definitionsOf(text) }),
  "review marks": (text) => acceptMarks(text, reviewMarks(text), true),
  "path references": (text) =>
    referenceEdits(
      text,
      { from: "a", to: "b" },
      referenceContext({ path: "main.tex", text }, ["a/x.tex"]),
    ),
  "build marks": (text) => [readLabels(text), readBibcites(text), readAuxInputs(text)],
  "biblatex marks": (text) => readBblLabels(text, text),
  BibTeX: readBibEntries,
  "entry to add": (text) => [recogniseIdentifier(text), prepareEntry(text, text)],
  blocks: readBlocks,
  "figure panels": figurePanels,
  preamble: parsePreamble,
  header: (text) => header.read(text),
  "applying a preset": (text) => applyPreset(text, choice),
  "preset warnings": (text) => presetWarnings(text, choice, true),
  "citation family": documentFamily,
  "cited keys": (text) => listedKeys([text], new Map()),
  "footnote numbers": (text) => noteNumbers(text),
  "citation language": isGermanDocument,
  "tables and their grids": readTables,
  "clipboard cells": (text) => parseClipboard(text, text, null),
  "TikZ pictures": readPictures,
};
