import { matchAt } from "./characters";
import table from "./text-symbols.json";

const ACCENTS = new Map(Object.entries(table.accents));
const LETTERS = new Map(Object.entries(table.letters));
/** What an accent over nothing prints, as `\~{}` does: the accent on its own. */
const BARE_ACCENTS = new Map(Object.entries(table.bareAccents));

/** The text that a command such as `\ss`, `\%` or `\ldots` prints, by its name. */
export const TEXT_SYMBOLS: ReadonlyMap<string, string> = new Map([
  ...Object.entries(table.symbols),
  ...LETTERS,
]);

const BRACED_LETTER = String.raw`\{ ?(?:\\([ij]) ?|(\p{L}))\}`;
const BARE_LETTER = String.raw`\\([ij])(?![a-zA-Z])(?: |\{\})?|(\p{L})`;
const SYMBOL_ACCENT = new RegExp(
  String.raw`\\(['\x60^"~=.])(?:${BRACED_LETTER}|${BARE_LETTER})`,
  "uy",
);
const WORD_ACCENT = new RegExp(String.raw`\\([uvHcrkd])(?: ?${BRACED_LETTER}| (\p{L}))`, "uy");
const EMPTY_ACCENT = /\\(['\x60^"~=.]|[uvHcrk](?![a-zA-Z]))[ \t]*\{\}/y;
const LETTER_COMMAND = /\\([a-zA-Z]+)[ \t]*(?:\{\})?/y;

interface Printed {
  text: string;
  to: number;
}

/** The names of the accent commands, such as `\\"` and `\\c`. */
export const ACCENT_NAMES: ReadonlySet<string> = new Set("'`^\"~=.uvHcrkd");

/** The accented letter that the command at `position` prints, such as `\"o` or `\c{c}`. */
export function accentAt(latex: string, position: number): Printed | null {
  if (!ACCENT_NAMES.has(latex.charAt(position + 1))) return null;
  const match = matchAt(SYMBOL_ACCENT, latex, position) ?? matchAt(WORD_ACCENT, latex, position);
  if (!match) return bareAccentAt(latex, position);
  const letter = match.slice(2).join("");
  return {
    text: `${letter}${ACCENTS.get(match[1])}`.normalize("NFC"),
    to: position + match[0].length,
  };
}

function bareAccentAt(latex: string, position: number): Printed | null {
  const match = matchAt(EMPTY_ACCENT, latex, position);
  const text = match && BARE_ACCENTS.get(match[1]);
  return match && text ? { text, to: position + match[0].length } : null;
}

function letterAt(latex: string, position: number): Printed | null {
  const match = matchAt(LETTER_COMMAND, latex, position);
  const text = match && LETTERS.get(match[1]);
  return match && text ? { text, to: position + match[0].length } : null;
}

/** The accented or special letter that the command at `position` prints, as `\"o` or `\ss`. */
export function printedLetterAt(latex: string, position: number): Printed | null {
  return accentAt(latex, position) ?? letterAt(latex, position);
}

/** Replaces accent commands and special letters such as `\ss` by the characters they print. */
export function composeAccents(latex: string): string {
  let result = "";
  let copied = 0;
  for (let position = latex.indexOf("\\"); position >= 0;) {
    const printed = printedLetterAt(latex, position);
    if (printed) {
      result += latex.slice(copied, position) + printed.text;
      copied = printed.to;
    }
    position = latex.indexOf("\\", printed?.to ?? position + 2);
  }
  return result + latex.slice(copied);
}
