// The pieces of a document body that the gutter grabs: blocks, headings and paragraphs.

import type { Block } from "../blocks/block";
import { findBeginDocument } from "../scan/document";
import { lineEnd, lineStart } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import { firstIndex } from "../scan/sorted";
import { readHeadingAt } from "./headings";

export type UnitKind = "block" | "heading" | "paragraph";

/** Whole lines: `from` starts the first one, `to` ends the last one (before its line break). */
export interface Unit extends Range {
  kind: UnitKind;
  /** The index of the block of a block unit; -1 otherwise. */
  block: number;
}

export interface Target {
  unit: Unit;
  block: Block | null;
}

const DOCUMENT_LINE = /^[ \t]*\\(?:begin|end)\{document\}/;

const OUTSIDE_UNITS = new Set(["begin-document", "end-document", "label"]);

function movable(block: Block): boolean {
  return !(block.family === "scaffold" && OUTSIDE_UNITS.has(block.scaffold ?? ""));
}

/** Where the gutter's units start: after the `\begin{document}` line, or at 0 without one. */
export function bodyStart(text: string): number {
  const begin = findBeginDocument(text);
  return begin ? Math.min(lineEnd(text, begin.from) + 1, text.length) : 0;
}

/** The units from the line holding `start` on, in document order; `skip` ranges hold none. */
export function cutUnits(
  text: string,
  blocks: readonly Block[],
  start = 0,
  skip: readonly Range[] = [],
): Unit[] {
  const firstBlock = new Map<number, number>();
  blocks.forEach((block, index) => {
    if (block.parent !== -1 || !movable(block)) return;
    const line = lineStart(text, block.from);
    if (!firstBlock.has(line)) firstBlock.set(line, index);
  });
  const units: Unit[] = [];
  // Made on the first heading: a text of paragraphs alone needs no matching of its groups.
  let scanner: Scanner | null = null;
  const headingAt = (from: number) => readHeadingAt((scanner ??= new Scanner(text)), from);
  let paragraph: Unit | null = null;
  const end = () => (paragraph = null);
  for (let from = lineStart(text, start); from <= text.length;) {
    const to = lineEnd(text, from);
    const line = text.slice(from, to);
    const next = to + 1;
    const blockIndex = firstBlock.get(from);
    const heading = blockIndex === undefined && line.includes("\\") ? headingAt(from) : null;
    if (
      skip.some((range) => range.from <= from && from < range.to) ||
      !line.trim() ||
      DOCUMENT_LINE.test(line)
    ) {
      end();
    } else if (blockIndex !== undefined) {
      end();
      const blockEnd = lineEnd(text, Math.max(blocks[blockIndex].to - 1, from));
      units.push({ kind: "block", from, to: blockEnd, block: blockIndex });
      from = blockEnd + 1;
      continue;
    } else if (heading) {
      end();
      units.push({ kind: "heading", from, to: heading.to, block: -1 });
      from = heading.to + 1;
      continue;
    } else if (paragraph) {
      paragraph.to = to;
    } else {
      paragraph = { kind: "paragraph", from, to, block: -1 };
      units.push(paragraph);
    }
    if (to >= text.length) break;
    from = next;
  }
  return units;
}

function blockUnit(text: string, blocks: readonly Block[], index: number): Unit {
  const block = blocks[index];
  const from = lineStart(text, block.from);
  return { kind: "block", from, to: lineEnd(text, Math.max(block.to - 1, from)), block: index };
}

/** The innermost block at `position`, else the unit holding it; null between units. */
export function targetAt(
  text: string,
  blocks: readonly Block[],
  units: readonly Unit[],
  position: number,
): Target | null {
  // The edits of a block before `\begin{document}` would cross what they add to the preamble.
  // Only a scaffold there, such as an `\input`, has a menu, whose actions leave the text alone.
  const begin = findBeginDocument(text)?.from ?? -1;
  for (let index = blocks.length - 1; index >= 0; index--) {
    const block = blocks[index];
    const inPreamble = block.from < begin && block.family !== "scaffold";
    if (movable(block) && !inPreamble && block.from <= position && position <= block.to) {
      return { unit: blockUnit(text, blocks, index), block };
    }
  }
  const unit = unitAt(units, position);
  return unit ? { unit, block: unit.block >= 0 ? blocks[unit.block] : null } : null;
}

const reaches = (unit: Unit, position: number) => unit.to >= position;

/** The unit holding `position`, found by halving: units are in order and share no line. */
export function unitAt(units: readonly Unit[], position: number): Unit | null {
  const unit = units[firstIndex(units, reaches, position)];
  return unit && unit.from <= position ? unit : null;
}

/** The unit at `position`, or the nearer of its neighbours; the next one wins a tie. */
export function nearestUnit(units: readonly Unit[], position: number): Unit | null {
  const held = unitAt(units, position);
  if (held) return held;
  const next = units.find((unit) => unit.from > position);
  const previous = units.findLast((unit) => unit.to < position);
  if (!next || !previous) return next ?? previous ?? null;
  return next.from - position <= position - previous.to ? next : previous;
}
