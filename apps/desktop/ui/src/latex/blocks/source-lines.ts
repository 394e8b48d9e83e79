// What the block readers ask about a line.

import { skipBlanksBack } from "../scan/characters";
import { commentStart } from "../scan/comments";
import { endsLine, lineEnd, startsLine } from "../scan/lines";
import type { Range } from "../scan/ranges";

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
