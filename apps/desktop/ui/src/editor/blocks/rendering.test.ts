import { ChangeSet, type ChangeDesc } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import type { Range } from "@/latex/scan/ranges";
import {
  mapRendering,
  NOTHING_DRAWN,
  type HiddenRange,
  type Rendering,
  type Watch,
} from "./rendering";

const LENGTH = 60;

/** Sorted and disjoint ranges, some of them empty, some touching the next. */
const RANGES: Range[] = [
  { from: 0, to: 3 },
  { from: 5, to: 5 },
  { from: 5, to: 9 },
  { from: 12, to: 20 },
  { from: 21, to: 30 },
  { from: 30, to: 30 },
  { from: 41, to: 47 },
  { from: 55, to: 60 },
];

const HIDDEN: HiddenRange[] = RANGES.map((range, block) => ({ ...range, kind: "edge", block }));
/** Watches nest, so they are sorted by their starts only. */
const WATCHES: Watch[] = [
  { from: 0, to: 60, test: "covers", answer: false },
  { from: 5, to: 9, test: "touches", answer: true },
  { from: 12, to: 47, test: "holds", answer: false },
  { from: 21, to: 30, test: "touches", answer: false },
  { from: 41, to: 41, test: "covers", answer: true },
];

const RENDERING: Rendering = {
  ...NOTHING_DRAWN,
  hidden: HIDDEN,
  verbatim: RANGES.slice(1, 5),
  unindented: RANGES.slice(3),
  watches: WATCHES,
};

/** Each range moved as the editor moves a position, its start backwards and its end onwards. */
function eachMoved<Item extends Range>(items: readonly Item[], changes: ChangeDesc): Item[] {
  return items.map((item) => ({
    ...item,
    from: changes.mapPos(item.from, -1),
    to: changes.mapPos(item.to, 1),
  }));
}

function expectMovedAlike(changes: ChangeDesc, replay: string) {
  const mapped = mapRendering(RENDERING, [], changes);
  for (const part of ["hidden", "verbatim", "unindented", "watches"] as const)
    expect(mapped[part], `${replay}: ${part}`).toEqual(eachMoved(RENDERING[part], changes));
}

/** A small repeatable generator, so that a failure can be replayed. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

describe("a rendering moved through changes", () => {
  it("moves each of its ranges as the editor moves them, at every place of a typed letter and a deletion", () => {
    for (let at = 0; at <= LENGTH; at++) {
      expectMovedAlike(ChangeSet.of({ from: at, insert: "w" }, LENGTH).desc, `typed at ${at}`);
      const to = Math.min(LENGTH, at + 2);
      expectMovedAlike(ChangeSet.of({ from: at, to }, LENGTH).desc, `deleted ${at}-${to}`);
    }
  });

  it("moves each of its ranges as the editor moves them, over random changes", () => {
    const next = random(5);
    for (let edit = 0; edit < 200; edit++) {
      const specs: { from: number; to: number; insert: string }[] = [];
      for (let at = Math.floor(next() * 20); at <= LENGTH && specs.length < 3;) {
        const to = Math.min(LENGTH, at + (next() < 0.5 ? 0 : Math.floor(next() * 8)));
        specs.push({ from: at, to, insert: next() < 0.4 ? "" : "ab".slice(0, 1 + (edit % 2)) });
        at = to + 1 + Math.floor(next() * 25);
      }
      expectMovedAlike(ChangeSet.of(specs, LENGTH).desc, `edit ${edit}: ${JSON.stringify(specs)}`);
    }
  });

  it("keeps the ranges that no change moved", () => {
    const mapped = mapRendering(
      RENDERING,
      [],
      ChangeSet.of({ from: 35, insert: "w" }, LENGTH).desc,
    );
    expect(mapped.hidden.slice(0, 6).every((range, at) => range === HIDDEN[at])).toBe(true);
    expect(mapped.hidden[6]).not.toBe(HIDDEN[6]);
  });
});
