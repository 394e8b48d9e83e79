// Moving, copying and deleting whole units, keeping paragraphs apart by one blank line.

import type { Change } from "../scan/changes";
import { lineEnd, lineStart } from "../scan/lines";
import type { Range } from "../scan/ranges";
import type { Unit } from "./units";

export interface MoveResult {
  changes: Change[];
  cursor: number;
}

const isBlank = (text: string, { from, to }: Range) => !text.slice(from, to).trim();

/** The body's first line needs no blank line to part it from `\begin{document}`. */
const opensBody = (text: string, { from, to }: Range) =>
  /^\s*\\begin\{document\}\s*$/.test(text.slice(from, to));

function lineBefore(text: string, position: number): Range | null {
  const start = lineStart(text, position);
  return start === 0 ? null : { from: lineStart(text, start - 1), to: start - 1 };
}

/** What removing the unit takes away. */
export function removalRange(text: string, unit: Unit): Range {
  if (!text.slice(unit.to).trim()) {
    let from = unit.from;
    while (from > 0) {
      const line = lineBefore(text, from);
      if (!line || !isBlank(text, line)) break;
      from = line.from;
    }
    // What follows the unit, such as the final line break, stays.
    return from === 0
      ? { from: 0, to: Math.min(unit.to + 1, text.length) }
      : { from: from - 1, to: unit.to };
  }
  let to = unit.to + 1;
  const before = lineBefore(text, unit.from);
  const after = { from: to, to: lineEnd(text, to) };
  const afterIsLast = after.to >= text.length;
  // At the start of the text, a blank line after the unit would be left leading.
  const open = !before || isBlank(text, before) || opensBody(text, before);
  if (open && isBlank(text, after) && !afterIsLast) to = after.to + 1;
  return { from: unit.from, to };
}

/** The text that puts the unit at `position`, a line start. */
export function insertionText(text: string, unit: Unit, position: number): string {
  const body = text.slice(unit.from, unit.to);
  if (unit.kind === "block") return `${body}\n`;
  const before = lineBefore(text, position);
  // The body's first line needs no blank line to part it from `\begin{document}`.
  const parted =
    before &&
    !isBlank(text, before) &&
    !/^\s*\\begin\{document\}/.test(text.slice(before.from, before.to));
  const head = parted ? "\n" : "";
  const here = { from: position, to: lineEnd(text, position) };
  const tail = position < text.length && !isBlank(text, here) ? "\n" : "";
  return `${head}${body}\n${tail}`;
}

function firstNonBlank(text: string, from: number): number {
  const match = /\S/.exec(text.slice(from));
  return match ? from + match.index : from;
}

/** Moves the unit to `position`; null when that would change nothing. */
export function moveUnit(text: string, unit: Unit, position: number): MoveResult | null {
  const at = Math.max(0, Math.min(position, text.length));
  const removal = removalRange(text, unit);
  if ((at >= removal.from && at <= removal.to) || (at >= unit.from && at <= unit.to + 1)) {
    return null;
  }
  let insert = insertionText(text, unit, at);
  if (at === text.length && !text.endsWith("\n")) {
    insert = `\n${text.slice(unit.from, unit.to)}`;
  }
  const removed: Change = { from: removal.from, to: removal.to };
  const inserted: Change = { from: at, insert };
  const shift = at > removal.from ? removal.to - removal.from : 0;
  const cursor = firstNonBlank(insert, 0) + at - shift;
  return { changes: at < removal.from ? [inserted, removed] : [removed, inserted], cursor };
}

/** Moves the unit holding `cursor` past its neighbour; null at either end. */
export function moveUnitBy(
  text: string,
  units: readonly Unit[],
  cursor: number,
  direction: -1 | 1,
): MoveResult | null {
  const index = units.findIndex((unit) => unit.from <= cursor && cursor <= unit.to);
  const neighbour = units[index + direction];
  if (index < 0 || !neighbour) return null;
  const unit = units[index];
  const position = direction < 0 ? neighbour.from : neighbour.to + 1;
  const moved = moveUnit(text, unit, position);
  if (!moved) return null;
  const start = moved.cursor - (firstNonBlank(text, unit.from) - unit.from);
  return { ...moved, cursor: start + (cursor - unit.from) };
}

const LABEL = /\\label\{([^}]*)\}/g;

/** The unit's text with every label made new: `name-N`, N the smallest free number from 2. */
export function withFreshLabels(text: string, copy: string): string {
  const taken = (name: string, within: string) => within.includes(`\\label{${name}}`);
  return copy.replace(LABEL, (whole, name: string) => {
    let n = 2;
    while (taken(`${name}-${n}`, text) || taken(`${name}-${n}`, copy)) n++;
    return `\\label{${name}-${n}}`;
  });
}

export function duplicateUnit(text: string, unit: Unit): MoveResult {
  const copy = withFreshLabels(text, text.slice(unit.from, unit.to));
  const gap = unit.kind === "block" ? "\n" : "\n\n";
  return { changes: [{ from: unit.to, insert: gap + copy }], cursor: unit.to + gap.length };
}

export function deleteUnit(text: string, unit: Unit): MoveResult {
  const { from, to } = removalRange(text, unit);
  return { changes: [{ from, to }], cursor: Math.min(unit.from, from === unit.from ? from : from) };
}
