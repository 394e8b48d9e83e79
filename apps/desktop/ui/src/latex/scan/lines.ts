import { matchAt, skipBlanks, skipBlanksBack } from "./characters";
import type { Range } from "./ranges";
import { firstIndex } from "./sorted";

const REST_OF_LINE = /[ \t\r]*(?:%|\n|$)/y;

export function lineStart(text: string, position: number): number {
  return position === 0 ? 0 : text.lastIndexOf("\n", position - 1) + 1;
}

/** The position of the line break that ends the line, or the end of the text. */
export function lineEnd(text: string, position: number): number {
  const end = text.indexOf("\n", position);
  return end < 0 ? text.length : end;
}

/** Whether only blanks stand before `position` on its line. */
export function startsLine(text: string, position: number): boolean {
  const start = skipBlanksBack(text, position);
  return start === 0 || text[start - 1] === "\n";
}

export function lineAt(text: string, position: number): Range {
  return { from: lineStart(text, position), to: lineEnd(text, position) };
}

/** Whether only blanks and a comment follow `position` on its line. */
export function endsLine(text: string, position: number): boolean {
  return matchAt(REST_OF_LINE, text, position) !== null;
}

/** `range` widened to its whole line, line break included, when nothing else stands there. */
export function withLineIfAlone(text: string, { from, to }: Range): Range {
  let end = skipBlanks(text, to);
  if (text[end] === "\r") end++;
  const alone = startsLine(text, from) && (end === text.length || text[end] === "\n");
  if (!alone) return { from, to };
  return { from: skipBlanksBack(text, from), to: Math.min(end + 1, text.length) };
}

const WRITTEN_LINE = /[^\S\n]*\S/y;

/** How many of the lines of `text` hold more than white space. */
export function countWrittenLines(text: string): number {
  let count = 0;
  for (let start = 0; start <= text.length; start = lineEnd(text, start) + 1) {
    WRITTEN_LINE.lastIndex = start;
    if (WRITTEN_LINE.test(text)) count++;
  }
  return count;
}

const atOrAfter = (at: number, position: number) => at >= position;

/** A fast lookup from a position in `text` to its 1-based line. */
export function lineNumbers(text: string): (position: number) => number {
  // The line breaks found so far: the search goes only as far as the questions reach.
  const breaks: number[] = [];
  let searched = 0;
  return (position) => {
    while (searched <= position) {
      const next = text.indexOf("\n", searched);
      if (next < 0) searched = Infinity;
      else {
        breaks.push(next);
        searched = next + 1;
      }
    }
    return firstIndex(breaks, atOrAfter, position) + 1;
  };
}
