// What the block readers ask about a line.

import { skipBlanks, skipBlanksBack } from "../scan/characters";
import { commentStart } from "../scan/comments";
import { endsLine, lineEnd, lineStart, startsLine } from "../scan/lines";
import type { Range } from "../scan/ranges";
import type { Block } from "./block";

/** The line up to its comment, trimmed. */
export function uncommented(line: string): string {
  const comment = commentStart(line);
  return (comment < 0 ? line : line.slice(0, comment)).trim();
}

/** The lines of `range`, when it has them to itself but for a comment. */
export function ownLines(text: string, { from, to }: Range): Range | null {
  if (!startsLine(text, from) || !endsLine(text, to)) return null;
  return { from: skipBlanksBack(text, from), to: lineEnd(text, to) };
}

/** The line of `range`, when that is a single one and holds nothing else but a comment. */
export function ownLine(text: string, range: Range): Range | null {
  const lines = ownLines(text, range);
  return lines && lineEnd(text, range.from) === lines.to ? lines : null;
}

export function countLines(text: string, { from, to }: Range): number {
  let count = 1;
  for (let end = lineEnd(text, from); end < to; end = lineEnd(text, end + 1)) count++;
  return count;
}

export interface Markers {
  /** `\begin{…}` with the option behind it and the blanks up to the text. */
  begin: Range | null;
  end: Range | null;
}

/**
 * Where `\begin{…}` and `\end{…}` stand when they share a line with the block's text: at the
 * start of its first line, and at the end of its last one before a comment. Null for a marker on
 * a line of its own, which the block's positions give.
 */
export function markersInText(text: string, block: Block): Markers {
  const markers: Markers = { begin: null, end: null };
  if (block.bodyFrom === block.from) {
    const from = skipBlanks(text, block.from);
    const begin = `\\begin{${block.name}}`;
    const { option } = block;
    const to = option ? option.to + 1 : from + begin.length;
    if (text.startsWith(begin, from)) markers.begin = { from, to: skipBlanks(text, to) };
  }
  if (block.bodyTo === block.to) {
    const line = text.slice(lineStart(text, block.to), block.to);
    const comment = commentStart(line);
    const code = comment < 0 ? line : line.slice(0, comment);
    const end = `\\end{${block.name}}`;
    const at = code.trimEnd().length - end.length;
    const from = block.to - line.length + at;
    if (at >= 0 && text.startsWith(end, from)) markers.end = { from, to: from + end.length };
  }
  return markers;
}
