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
  const open: number[] = [];
  const bracketOnTop = () =>
    open.length > 0 && text.charCodeAt(open[open.length - 1]) === OPEN_BRACKET;
  for (let position = 0; position < text.length; position++) {
    switch (text.charCodeAt(position)) {
      case BACKSLASH:
        position++;
        break;
      case OPEN_BRACE:
      case OPEN_BRACKET:
        open.push(position);
        break;
      case CLOSE_BRACKET:
        for (; bracketOnTop(); open.pop()) partners[open[open.length - 1]] = position;
        break;
      case CLOSE_BRACE: {
        while (bracketOnTop()) open.pop();
        const brace = open.pop();
        if (brace !== undefined) partners[brace] = position;
        break;
      }
      case LINE_FEED:
        if (!acrossParagraphs && isParagraphBreak(text, position)) open.length = 0;
    }
  }
  leftOpen?.(open.length);
  return partners;
}

/** Removes one pair of braces that encloses the whole text. */
export function unbrace(text: string): string {
  const enclosed =
    text[0] === "{" && findClose(text, 0, "}", { acrossParagraphs: true }) === text.length - 1;
  return enclosed ? text.slice(1, -1) : text;
}
