/** Whether an odd run of backslashes stands before `position`. */
export function isEscaped(text: string, position: number): boolean {
  let start = position;
  while (text[start - 1] === "\\") start--;
  return (position - start) % 2 === 1;
}

/** The match of the sticky `pattern` that starts exactly at `position`. */
export function matchAt(pattern: RegExp, text: string, position: number): RegExpExecArray | null {
  pattern.lastIndex = position;
  return pattern.exec(text);
}

/** The length of the match of the sticky `pattern` at `position`, or 0. */
export function lengthAt(pattern: RegExp, text: string, position: number): number {
  pattern.lastIndex = position;
  return pattern.test(text) ? pattern.lastIndex - position : 0;
}

/** The position after the blanks and tabs at `position`. */
export function skipBlanks(text: string, position: number): number {
  while (text[position] === " " || text[position] === "\t") position++;
  return position;
}

/**
 * The position after the blanks at `position`, and after one line break among them: what TeX skips
 * after a control word.
 */
export function skipGap(code: string, position: number): number {
  const blanksEnd = skipBlanks(code, position);
  const lineBreak = code[blanksEnd] === "\r" ? blanksEnd + 1 : blanksEnd;
  return code[lineBreak] === "\n" ? skipBlanks(code, lineBreak + 1) : blanksEnd;
}

/** The position at which the blanks and tabs before `position` start. */
export function skipBlanksBack(text: string, position: number): number {
  while (text[position - 1] === " " || text[position - 1] === "\t") position--;
  return position;
}

/** The position after the white space at `position`, line breaks included. */
export function skipSpace(text: string, position: number): number {
  while (text.charCodeAt(position) <= 32) position++;
  return position;
}

const WHITE_SPACE = /\s/;

/**
 * The text without white space at its ends, but for the blank of a control space (`\ `) that ends
 * it: cut, its backslash would escape whatever follows the text.
 */
export function trimText(text: string): string {
  const trimmed = text.trim();
  if (!isEscaped(trimmed, trimmed.length)) return trimmed;
  const start = text.length - text.trimStart().length;
  return text.slice(start, start + trimmed.length + 1);
}

/** Makes every run of white space one blank and trims the ends (keeping a closing control space). */
export function collapseSpace(text: string): string {
  // A text without white space, such as a command's short arguments, needs no new string.
  return WHITE_SPACE.test(text) ? trimText(text.replace(/\s+/g, " ")) : text;
}

/** Whether the character code is one of `a`-`z`, `A`-`Z` and `@`, which make up a control word. */
function isNameCode(code: number): boolean {
  return (code >= 97 && code <= 122) || (code >= 64 && code <= 90);
}

/** The end of the control word or symbol at `position`; -1 where none starts there. */
export function commandNameEnd(text: string, position: number): number {
  // Called for every command of a text, so it reads characters rather than run a pattern.
  if (text.charCodeAt(position) !== 92 || position + 1 >= text.length) return -1;
  let end = position + 1;
  while (isNameCode(text.charCodeAt(end))) end++;
  return Math.max(end, position + 2);
}

/** The name (without backslash) of the control word or symbol at `position`. */
export function commandNameAt(text: string, position: number): string | null {
  const end = commandNameEnd(text, position);
  return end < 0 ? null : text.slice(position + 1, end);
}

/** The set of the names in a list separated by white space. */
export function nameSet(names: string): ReadonlySet<string> {
  return new Set(names.trim().split(/\s+/));
}

/**
 * `\char` and a character code as TeX reads one: decimal, `'` octal or `"` hex, with the blank that
 * ends the number, or `` ` `` and the character.
 */
export const CHAR_CODE = String.raw`\\char\s*(?:(?:(\d+)|'([0-7]+)|"([0-9A-F]+)) ?|\`\\?([^]))`;

/**
 * What the roman and sans type of LaTeX's default OT1 encoding print at the codes where they differ
 * from ASCII; its typewriter type, and the T1 encoding, print ASCII there.
 */
const OT1_TEXT: Readonly<Record<number, string>> = {
  34: "\u201d",
  60: "\u00a1",
  62: "\u00bf",
  92: "\u201c",
  95: "\u02d9",
  123: "\u2013",
  124: "\u2014",
  125: "\u02dd",
  126: "\u02dc",
};

/**
 * The character that a `CHAR_CODE` match prints; `ot1Text` where the type is OT1 roman or sans,
 * whose glyphs differ from ASCII at some codes.
 */
export function printedCharacter(
  [, decimal, octal, hex, given]: readonly (string | undefined)[],
  ot1Text = false,
): string {
  const code =
    given !== undefined
      ? given.codePointAt(0)!
      : decimal
        ? Number(decimal)
        : octal
          ? parseInt(octal, 8)
          : parseInt(hex ?? "", 16);
  if (ot1Text && code in OT1_TEXT) return OT1_TEXT[code];
  return code > 0x10ffff ? "" : String.fromCodePoint(code);
}
