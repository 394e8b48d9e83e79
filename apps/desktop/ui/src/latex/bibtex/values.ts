import { composeAccents } from "../scan/accents";
import { matchAt } from "../scan/characters";
import { plainText } from "../scan/plain-text";
import type { Range } from "../scan/ranges";

/**
 * The position of the first of `stops` at brace depth 0 from `from` on, or the end of the text.
 * Unlike TeX, BibTeX counts a brace after a backslash too.
 */
export function findOutsideBraces(text: string, from: number, stops: string): number {
  let depth = 0;
  for (let position = from; position < text.length; position++) {
    const character = text[position];
    if (depth === 0 && stops.includes(character)) return position;
    if (character === "{") depth++;
    else if (character === "}" && depth > 0) depth--;
  }
  return text.length;
}

const BARE_VALUE = /[^,})\s]*/y;

/** The value at `from`: its range with braces or quotes, and its text without them. */
export function readValue(text: string, from: number): Range & { text: string } {
  if (text[from] !== "{" && text[from] !== '"') {
    const bare = matchAt(BARE_VALUE, text, from)?.[0] ?? "";
    return { from, to: from + bare.length, text: bare };
  }
  const close = findOutsideBraces(text, from + 1, text[from] === "{" ? "}" : '"');
  return { from, to: Math.min(close + 1, text.length), text: text.slice(from + 1, close) };
}

/** In normal form C; most fields are plain ASCII, which already is. */
function composed(text: string): string {
  return /[^\0-\x7f]/.test(text) ? text.normalize("NFC") : text;
}

const LOGO = /\\(LaTeXe|(?:La|Bib|Xe|Lua)?TeX|ConTeXt)(?![a-zA-Z])/g;

/** A field's text as it reads: logos and accents spelled out, commands and braces gone. */
export function cleanBibText(text: string): string {
  if (!text.includes("\\")) return composed(plainText(text));
  const spelled = composeAccents(text).replace(
    LOGO,
    (_, logo: string) => `{${logo === "LaTeXe" ? "LaTeX2e" : logo}}`,
  );
  return composed(plainText(spelled.replace(/(\\[a-zA-Z]+)\s+/g, "$1{}")));
}
