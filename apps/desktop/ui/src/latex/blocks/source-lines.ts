// What the block readers ask about a line.

import { matchAt, skipBlanksBack } from "../scan/characters";
import { commentStart } from "../scan/comments";
import { lineEnd, lineStart, startsLine } from "../scan/lines";
import type { Range } from "../scan/ranges";

const REST_OF_LINE = /[ \t\r]*(?:%|\n|$)/y;

/** The line up to its comment, trimmed. */
export function uncommented(line: string): string {
  const comment = commentStart(line);
  return (comment < 0 ? line : line.slice(0, comment)).trim();
}

export function lineAt(text: string, position: number): Range {
  return { from: lineStart(text, position), to: lineEnd(text, position) };
}

/** Whether only blanks and a comment follow `position` on its line. */
export function endsLine(text: string, position: number): boolean {
  return matchAt(REST_OF_LINE, text, position) !== null;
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
