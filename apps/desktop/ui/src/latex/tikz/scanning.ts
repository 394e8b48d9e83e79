/** Moving through TikZ code: blanks, comments, escapes and balanced groups. */
import type { Range } from "../scan/ranges";

const CLOSING: Record<string, string> = { "[": "]", "(": ")", "{": "}" };

/** The first position at or after `from` that is neither a blank nor in a comment. */
export function skipFiller(text: string, from: number, end = text.length): number {
  let at = from;
  while (at < end) {
    if (/\s/.test(text[at])) at++;
    else if (text[at] === "%") {
      const lineBreak = text.indexOf("\n", at);
      at = lineBreak < 0 ? end : lineBreak + 1;
    } else break;
  }
  return Math.min(at, end);
}

/**
 * The position of the bracket that closes the one at `open`, or -1. Braces nest inside any group,
 * and a group of the same kind nests in its own; escapes and comments are passed over.
 */
export function closingOf(text: string, open: number, end = text.length): number {
  const opening = text[open];
  const closing = CLOSING[opening];
  let depth = 0;
  for (let at = open; at < end; at++) {
    const char = text[at];
    if (char === "\\") at++;
    else if (char === "%") {
      const lineBreak = text.indexOf("\n", at);
      if (lineBreak < 0) return -1;
      at = lineBreak;
    } else if (char === "{" && opening !== "{") {
      const inner = closingOf(text, at, end);
      if (inner < 0) return -1;
      at = inner;
    } else if (char === opening) depth++;
    else if (char === closing && --depth === 0) return at;
  }
  return -1;
}

/** The run of letters at `position`, or "". */
export function wordAt(text: string, position: number): string {
  return /^[A-Za-z]+/.exec(text.slice(position, position + 40))?.[0] ?? "";
}

export interface OptionItem extends Range {
  text: string;
}

/** The items of an option list, split at the commas outside groups, with their places. */
export function splitOptions(list: string, offset = 0): OptionItem[] {
  const items: OptionItem[] = [];
  let start = 0;
  let depth = 0;
  for (let at = 0; at <= list.length; at++) {
    const char = list[at];
    if (char === "\\") at++;
    else if (char === "{" || char === "[" || char === "(") depth++;
    else if (char === "}" || char === "]" || char === ")") depth--;
    else if ((char === "," && depth === 0) || at === list.length) {
      const text = list.slice(start, at);
      if (text.trim()) {
        const lead = text.length - text.trimStart().length;
        const from = start + lead;
        items.push({
          from: from + offset,
          to: from + text.trim().length + offset,
          text: text.trim(),
        });
      }
      start = at + 1;
    }
  }
  return items;
}
