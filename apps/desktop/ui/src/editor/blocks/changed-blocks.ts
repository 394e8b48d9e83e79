// An edit that changes blocks changes few of them: those around it, and now and then the
// numbers of those after it. Only what reads differently is drawn again.

import type { ChangeDesc } from "@codemirror/state";
import { type Block, sameBlock } from "@/latex/blocks/block";
import { movedBlock } from "@/latex/blocks/shift-blocks";
import type { Range } from "@/latex/scan/ranges";
import { positionMover } from "../position-mover";
import type { HiddenRange, Rendering } from "./rendering";
import { mapRendering } from "./rendering";

/** The blocks that an edit changed: `head` blocks before them and `tail` after them stayed. */
export interface BlockChange {
  head: number;
  tail: number;
  /** Where the changed blocks stand now, with the changed text. */
  span: Range;
}

/** Compares the blocks of the text before `changes` with those after, from both ends. */
export function changedBlocks(
  before: readonly Block[],
  after: readonly Block[],
  changes: ChangeDesc,
): BlockChange {
  const least = Math.min(before.length, after.length);
  let head = 0;
  while (head < least && sameBlock(before[head], after[head])) head++;
  // A branch without lines has the position -1, which stays.
  const mover = positionMover(changes);
  const move = (position: number) => (position < 0 ? position : mover(position, 1));
  const shift = after.length - before.length;
  let tail = 0;
  while (tail < least - head) {
    const old = before[before.length - 1 - tail];
    const moved = movedBlock(old, move);
    if (moved.parent >= head) moved.parent += shift;
    if (!sameBlock(moved, after[after.length - 1 - tail])) break;
    tail++;
  }
  let from = Infinity;
  let to = -1;
  const reach = ({ from: start, to: end }: Range) => {
    from = Math.min(from, start);
    to = Math.max(to, end);
  };
  changes.iterChangedRanges((_fromA, _toA, fromB, toB) => reach({ from: fromB, to: toB }));
  for (const block of after.slice(head, after.length - tail)) reach(block);
  for (const block of before.slice(head, before.length - tail)) {
    reach({ from: changes.mapPos(block.from, -1), to: changes.mapPos(block.to, 1) });
  }
  return { head, tail, span: { from, to } };
}

/**
 * The rendering moved through `changes`, with the blocks after them, before the changed blocks
 * are drawn again: the blocks that follow keep what they drew under their new indices.
 */
export function carriedRendering(
  rendering: Rendering,
  blocks: readonly Block[],
  { head, tail }: BlockChange,
  changes: ChangeDesc,
): Rendering {
  const shift = blocks.length - rendering.blocks.length;
  const firstAfter = rendering.blocks.length - tail;
  const mapped = mapRendering(rendering, blocks, changes);
  const renumbered = (range: HiddenRange) =>
    range.block >= firstAfter ? { ...range, block: range.block + shift } : range;
  return {
    ...mapped,
    drawn: [
      ...rendering.drawn.slice(0, head),
      ...Array<boolean>(blocks.length - head - tail).fill(false),
      ...rendering.drawn.slice(firstAfter),
    ],
    hidden: shift === 0 ? mapped.hidden : mapped.hidden.map(renumbered),
  };
}
