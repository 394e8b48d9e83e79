// What the fuzzer calls, in groups: the readers of whole files, the block edits, the other edits.

import { TEXT_READERS } from "@test/text-readers";
import {
  blockMenuTarget,
  movesTarget,
  tablesTarget,
  listKeysTarget,
  shortcutsTarget,
} from "./block-targets";
import { expectRanges, step } from "./checks";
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

export const GROUPS: Record<string, readonly Target[]> = {
  readers,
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
