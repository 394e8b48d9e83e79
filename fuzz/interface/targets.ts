// What the fuzzer calls, in groups: the readers of whole files, the block edits, the other edits.

import { showTable, tablesIn, TEXT_READERS } from "@test/text-readers";
import { readTable } from "@/latex/tables/table";
import { mergeDefinitions, readDefinitions } from "@/latex/readers/definitions";
import { parseLatex } from "@/latex/syntax/parser";
import { walkText } from "@/latex/visual/walk";
import {
  blockMenuTarget,
  movesTarget,
  tablesTarget,
  listKeysTarget,
  shortcutsTarget,
} from "./block-targets";
import { expect, expectRanges, step } from "./checks";
import {
  slashTarget,
  headerTarget,
  reviewTarget,
  referencesTarget,
  bibliographyTarget,
  formatTarget,
  preambleTarget,
} from "./edit-targets";
import type { Random } from "./random";

export interface Target {
  name: string;
  /** Throws when the text breaks a property; `random` picks the places and the edits. */
  run(text: string, random: Random): void;
}

/** Readers whose answer holds ranges of some other text than the one read. */
const OTHER_RANGES = new Set([
  "macro expansion",
  "applying a preset",
  "biblatex marks",
  "tables and their grids",
  "TikZ pictures",
]);

const readers: Target[] = Object.entries(TEXT_READERS).map(([name, read]) => ({
  name,
  run: (text) => {
    const value = step(`reading with the ${name} reader`, () => read(text));
    if (!OTHER_RANGES.has(name)) expectRanges(value, text.length);
  },
}));

/** A text without an editor is walked over the parser's records, and must read as over the tree. */
const walkRoads: Target = {
  name: "visual walk over records and tree",
  run: (text) => {
    const definitions = mergeDefinitions([readDefinitions({ path: "", text })]);
    const flat = step("walking the parser's records", () => walkText(text, { definitions }));
    const tree = parseLatex(text);
    const walked = step("walking the syntax tree", () => walkText(text, { definitions, tree }));
    expect(
      JSON.stringify(flat) === JSON.stringify(walked),
      "the walk over the parser's records gives the items of the walk over the syntax tree",
    );
  },
};

/** Cells as one types or deletes them: each cell of each table cut short at every character. */
const cutCells: Target = {
  name: "tables with cells cut at every character",
  run: (text, random) => {
    for (const { from, source } of tablesIn(text, 2)) {
      const table = step(`reading the table at ${from}`, () => readTable(source));
      const cells = table?.rows.flatMap((row) => row.cells).filter((cell) => cell?.raw) ?? [];
      const start = cells.length > 6 ? random.below(cells.length - 5) : 0;
      for (const cell of cells.slice(start, start + 6)) {
        const raw = cell!.raw!;
        const at = source.indexOf(raw);
        for (let length = 0; length < raw.length; length++) {
          const cut = source.slice(0, at) + raw.slice(0, length) + source.slice(at + raw.length);
          step(
            `the table at ${from} with ${JSON.stringify(raw.slice(0, length))} for ${JSON.stringify(raw)}`,
            () => {
              const read = readTable(cut);
              return read && showTable(read);
            },
          );
        }
      }
    }
  },
};

export const GROUPS: Record<string, readonly Target[]> = {
  readers: [...readers, walkRoads, cutCells],
  blocks: [blockMenuTarget, movesTarget, tablesTarget, listKeysTarget, shortcutsTarget],
  edits: [
    slashTarget,
    headerTarget,
    reviewTarget,
    referencesTarget,
    bibliographyTarget,
    formatTarget,
    preambleTarget,
  ],
};
