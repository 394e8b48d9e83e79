/** Where the cursor may start in a file that opens in a rich mode: in the body, between blocks. */
import { blankComments } from "./scan/comments";
import { findBeginDocument } from "./scan/document";

const MOST_CANDIDATES = 40;

/** Commands that start like a conditional but need no `\fi`. */
const NOT_CONDITIONALS = new Set(["iff", "ifthenelse"]);

/** What opens or closes a group that the cursor should not start in. */
const DEPTH_TOKEN =
  /\\begin\s*\{([^}]*)\}|\\end\s*\{([^}]*)\}|\\newif\s*\\if[a-zA-Z@]*|\\(if[a-zA-Z@]*|fi)(?![a-zA-Z@])|\\([[\]])|\\(?:[a-zA-Z@]+|.)|([{}])/g;

/** How the depth changes over one line of code, as (rise, whether it ends the document). */
function depthChange(code: string): { change: number; lowest: number; ends: boolean } {
  let change = 0;
  let lowest = 0;
  for (const [, begin, end, conditional, bracket, brace] of code.matchAll(DEPTH_TOKEN)) {
    let step = 0;
    if (begin !== undefined) step = begin.trim() === "document" ? 0 : 1;
    else if (end !== undefined) {
      if (end.trim() === "document") return { change, lowest, ends: true };
      step = -1;
    } else if (conditional !== undefined) {
      step = conditional === "fi" ? -1 : NOT_CONDITIONALS.has(conditional) ? 0 : 1;
    } else if (bracket !== undefined) step = bracket === "[" ? 1 : -1;
    else if (brace !== undefined) step = brace === "{" ? 1 : -1;
    change += step;
    lowest = Math.min(lowest, change);
  }
  return { change, lowest, ends: false };
}

/**
 * The places, best first, where a cursor may start: blank lines of the body outside every group,
 * then the ends of plain lines of text there.
 */
export function startCandidates(text: string): number[] {
  const code = blankComments(text);
  const begin = findBeginDocument(text);
  let position = begin ? code.indexOf("\n", begin.to) + 1 : 0;
  if (begin && position === 0) return [];
  const blanks: number[] = [];
  const ends: number[] = [];
  let depth = 0;
  while (position <= text.length && blanks.length < MOST_CANDIDATES) {
    const next = text.indexOf("\n", position);
    const end = next < 0 ? text.length : next;
    const line = text.slice(position, end);
    const { change, lowest, ends: last } = depthChange(code.slice(position, end));
    if (last) break;
    const level = depth === 0 && depth + lowest >= 0 && depth + change === 0;
    if (level && line.trim() === "") blanks.push(position);
    else if (level && ends.length < MOST_CANDIDATES && !/[\\$%{}&]/.test(line)) ends.push(end);
    depth = Math.max(0, depth + change);
    if (next < 0) break;
    position = next + 1;
  }
  return [...blanks, ...ends];
}
