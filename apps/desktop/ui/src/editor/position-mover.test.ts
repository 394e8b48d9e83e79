import { ChangeSet, type ChangeSpec } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { loneChange, positionMover } from "./position-mover";

const LENGTH = 40;

/** Every position of the text before `changes`, with both associations, moved both ways. */
function expectMovedAlike(spec: ChangeSpec, replay: string) {
  const changes = ChangeSet.of(spec, LENGTH).desc;
  const move = positionMover(changes);
  for (let position = 0; position <= LENGTH; position++)
    for (const assoc of [-1, 1])
      expect(move(position, assoc), `${replay} at ${position}, ${assoc}`).toBe(
        changes.mapPos(position, assoc),
      );
  expect(move(7), replay).toBe(changes.mapPos(7));
}

/** A small repeatable generator, so that a failure can be replayed. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

describe("moving positions through changes", () => {
  it.each([
    ["a letter typed", { from: 10, insert: "w" }],
    ["a word typed at the start", { from: 0, insert: "word " }],
    ["a letter typed at the end", { from: LENGTH, insert: "w" }],
    ["a letter deleted", { from: 10, to: 11 }],
    ["a word replaced", { from: 10, to: 15, insert: "other" }],
    ["a stretch replaced by a longer one", { from: 3, to: 5, insert: "longer text" }],
    [
      "two letters typed apart",
      [
        { from: 4, insert: "a" },
        { from: 30, insert: "b" },
      ],
    ],
    [
      "a deletion next to an insertion",
      [
        { from: 5, to: 8 },
        { from: 8, insert: "xy" },
      ],
    ],
    ["everything deleted", { from: 0, to: LENGTH }],
    ["nothing", []],
  ])("as the changes map them: %s", (name, spec) => expectMovedAlike(spec, name));

  it("as the changes map them, over random edits", () => {
    const next = random(11);
    for (let edit = 0; edit < 300; edit++) {
      const specs: { from: number; to: number; insert: string }[] = [];
      for (let at = 0; at <= LENGTH && specs.length < 3;) {
        const from = at + Math.floor(next() * 15);
        if (from > LENGTH) break;
        const to = Math.min(LENGTH, from + (next() < 0.5 ? 0 : Math.floor(next() * 6)));
        const insert = next() < 0.3 ? "" : "abc".slice(0, 1 + Math.floor(next() * 3));
        specs.push({ from, to, insert });
        at = to + 1;
      }
      expectMovedAlike(specs, `edit ${edit}: ${JSON.stringify(specs)}`);
    }
  });

  it("tells a lone change apart from several", () => {
    expect(loneChange(ChangeSet.of({ from: 3, to: 5, insert: "abc" }, LENGTH).desc)).toEqual({
      fromA: 3,
      toA: 5,
      by: 1,
    });
    expect(
      loneChange(
        ChangeSet.of(
          [
            { from: 3, insert: "a" },
            { from: 9, to: 10 },
          ],
          LENGTH,
        ).desc,
      ),
    ).toBeNull();
    expect(loneChange(ChangeSet.empty(LENGTH).desc)).toBeNull();
  });
});
