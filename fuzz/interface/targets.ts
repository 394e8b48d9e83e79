// What the fuzzer calls, in groups: the readers of whole files, the block edits, the other edits.

import { TEXT_READERS } from "@test/text-readers";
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
const OTHER_RANGES = new Set(["macro expansion", "applying a preset", "biblatex marks"]);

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

export const GROUPS: Record<string, readonly Target[]> = {
  readers: [...readers, walkRoads],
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
