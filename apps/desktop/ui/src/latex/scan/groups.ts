import { skipBlanks } from "./characters";
import { lineEnd } from "./lines";

export interface CloseOptions {
  /** Go on past a blank line, which otherwise ends the search. */
  acrossParagraphs?: boolean;
  /** Ignore what stands in comments. */
  skipComments?: boolean;
  /** Give up after this many characters. */
  limit?: number;
}

/**
 * The argument that TeX takes at `position`, past blanks: a braced group's content, or one
 * character that opens or closes nothing; with the position after it. Null where there is none.
 */
export function macroArgument(text: string, position: number): [string, number] | null {
  while (text[position] === " ") position++;
  const character = text.charAt(position);
  if (character === "{") {
    const close = findClose(text, position, "}", { acrossParagraphs: true });
    return close < 0 ? null : [text.slice(position + 1, close), close + 1];
  }
  // A control sequence or a comment would be more than one character.
  if (character === "" || "}\\%".includes(character) || /\s/.test(character)) return null;
  return [character, position + 1];
}

/** Whether the line break at `position` is followed by a blank line. */
export function isParagraphBreak(text: string, position: number): boolean {
  if (text[position] !== "\n") return false;
  const next = skipBlanks(text, position + 1);
  return text[next] === "\n" || text.startsWith("\r\n", next);
}

/**
 * The position of the first `close` after `start` at brace depth 0, or -1. A backslash hides the
 * character after it. To match many groups of one text, use a `Scanner`, which stays linear when
 * they are unclosed.
 */
export function findClose(
  text: string,
  start: number,
  close: string,
  options: CloseOptions = {},
): number {
  const end = Math.min(text.length, start + 1 + (options.limit ?? Infinity));
  let depth = 0;
  for (let position = start + 1; position < end; position++) {
    const character = text[position];
    if (character === close && depth === 0) return position;
    if (character === "\\") position++;
    else if (character === "{") depth++;
    else if (character === "}" && depth-- === 0) return -1;
    else if (character === "%" && options.skipComments) position = lineEnd(text, position) - 1;
    else if (!options.acrossParagraphs && isParagraphBreak(text, position)) return -1;
  }
  return -1;
}

const [BACKSLASH, OPEN_BRACE, CLOSE_BRACE, OPEN_BRACKET, CLOSE_BRACKET, LINE_FEED] = Array.from(
  "\\{}[]\n",
  (character) => character.charCodeAt(0),
);
const GROUP_SIGNS = /[\\{}[\]]/g;
/** The same, and the line break that starts a paragraph break, as `isParagraphBreak` finds it. */
const GROUP_SIGNS_AND_PARAGRAPHS = /[\\{}[\]]|\n(?=[ \t]*\r?\n)/g;
/** After a sign, characters are read one by one until this many in a row are no signs. */
const CLOSE_SIGNS = 16;

/** The table of open positions that `matchGroups` fills, kept for the next call. */
let openPositions: Int32Array = new Int32Array(1024);

/** A copy of `table` at twice its size. */
export function grown(table: Int32Array): Int32Array {
  const larger = new Int32Array(table.length * 2);
  larger.set(table);
  return larger;
}

/**
 * Matches every `{` and `[` in one pass, by the rules of `findClose`: the entry at an opening
 * position is the position of its partner, or 0 when it has none. `leftOpen` learns how many are
 * still waiting for theirs at the end of the text.
 */
export function matchGroups(
  text: string,
  acrossParagraphs: boolean,
  leftOpen?: (count: number) => void,
): Int32Array {
  const partners = new Int32Array(text.length);
  // The open positions, innermost last, and how many there are.
  let open: Int32Array = openPositions;
  let depth = 0;
  // The engine finds a distant sign much faster than a loop over every character would, but each
  // search costs as much as reading a dozen characters: where signs stand close together, as in
  // markup, or in a half-typed text, the loop reads on from one to the next.
  const signs = acrossParagraphs ? GROUP_SIGNS : GROUP_SIGNS_AND_PARAGRAPHS;
  const { length } = text;
  signs.lastIndex = 0;
  while (signs.test(text)) {
    let position = signs.lastIndex - 1;
    for (let quiet = 0; position < length && quiet < CLOSE_SIGNS; position++) {
      switch (text.charCodeAt(position)) {
        case BACKSLASH:
          position++;
          break;
        case OPEN_BRACE:
        case OPEN_BRACKET:
          if (depth === open.length) open = openPositions = grown(open);
          open[depth++] = position;
          break;
        case CLOSE_BRACKET:
          while (depth > 0 && text.charCodeAt(open[depth - 1]) === OPEN_BRACKET)
            partners[open[--depth]] = position;
          break;
        case CLOSE_BRACE:
          while (depth > 0 && text.charCodeAt(open[depth - 1]) === OPEN_BRACKET) depth--;
          if (depth > 0) partners[open[--depth]] = position;
          break;
        case LINE_FEED:
          if (acrossParagraphs || !isParagraphBreak(text, position)) quiet++;
          else depth = 0;
          continue;
        default:
          quiet++;
          continue;
      }
      quiet = 0;
    }
    signs.lastIndex = position;
  }
  leftOpen?.(depth);
  return partners;
}

/** Removes one pair of braces that encloses the whole text. */
export function unbrace(text: string): string {
  const enclosed =
    text[0] === "{" && findClose(text, 0, "}", { acrossParagraphs: true }) === text.length - 1;
  return enclosed ? text.slice(1, -1) : text;
}

/** Drops closing braces without an opening one and closes the ones left open; `\x` pairs stay. */
export function balanceBraces(text: string): string {
  let result = "";
  let depth = 0;
  for (let position = 0; position < text.length; position++) {
    const character = text[position];
    if (character === "\\" && position + 1 < text.length) {
      result += character + text[++position];
      continue;
    }
    if (character === "{") depth++;
    else if (character === "}") {
      if (depth === 0) continue;
      depth--;
    }
    result += character;
  }
  return result + "}".repeat(depth);
}
