// What a macro's body prints, for showing it in the text: its spacing and font commands print nothing.
import { CHAR_CODE, printedCharacter } from "../scan/characters";

/** A length as TeX reads one after `\kern`: a number with its unit, or a register. */
export const LENGTH = String.raw`-?\s*(?:\d*\.?\d+\s*(?:true\s*)?(?:em|ex|pt|mm|cm|in|bp|pc|sp|mu|dd|cc)|(?:\\[a-zA-Z@]+){1,2})`;
const GROUP = String.raw`\{[^{}]*\}`;
const REGISTER = String.raw`\\[a-zA-Z@]+`;

const SILENT = new RegExp(
  [
    // A comment takes its line break and the blanks that start the next line.
    String.raw`(?<!\\)%[^\n]*(?:\n[ \t]*)?`,
    String.raw`\\(?:kern|mkern|hskip|vskip|mskip|raise|lower|moveleft|moveright)\s*${LENGTH}`,
    String.raw`\\font(?:series|family|shape|encoding)\s*${GROUP}`,
    String.raw`\\fontsize\s*(?:${GROUP}|${REGISTER})\s*(?:${GROUP}|${REGISTER})`,
    // A box that is set aside prints nothing; the content of one that is drawn stays.
    String.raw`\\(?:sbox|setbox)\s*(?:${REGISTER}|${GROUP})\s*=?\s*(?:${GROUP}|[^\s\\{}])`,
    String.raw`\\[hv]box\s*to\s*${LENGTH}`,
    String.raw`\\(?:ht|wd|dp)\s*${REGISTER}`,
    String.raw`\\[hv]space\*?\s*${GROUP}`,
    // A rule is drawn, not read.
    String.raw`\\[hv]rule(?:fill)?(?![a-zA-Z@])(?:\s*(?:height|width|depth)\s*${LENGTH})*`,
    String.raw`\\rule(?![a-zA-Z@])\s*(?:\[[^\]]*\])?\s*${GROUP}\s*${GROUP}`,
    // An environment that the macro opens or closes lays out what stands around the macro's use.
    String.raw`\\(?:begin|end)\s*\{[^{}]*\}(?:\s*\[[^\]]*\])*(?:\s*\{[^{}\s]*\})?`,
    String.raw`\\(?:[hv]ss|[hv]fil+|[hv]box|selectfont|boldmath|unboldmath|check@mathfonts|math@fontsfalse|leavevmode|nobreak|ignorespaces|xspace|m@th|relax|z@|expandafter|nopagebreak|pagebreak|sloppy|fussy|noindent|par|smallskip|medskip|bigskip|centering|raggedright|raggedleft)(?![a-zA-Z@])`,
  ].join("|"),
  "g",
);

/**
 * The body without the commands that only space, draw rules, size or set the type, with their
 * arguments, and without comments; a control word removed takes the blanks after it, as in TeX.
 */
export function printedBody(body: string): string {
  return body
    .replace(new RegExp(`(?:${SILENT.source})[ \\t\\n]*`, "g"), "")
    .replace(STRING, (_, gobbled: string | undefined, name: string) =>
      gobbled ? name : `\\textbackslash{}${name}`,
    )
    .replace(CHARACTER, (...match) => escapedCharacter(printedCharacter(match)));
}

const CHARACTER = new RegExp(CHAR_CODE, "g");

/** The character as text of LaTeX, so that a brace or a backslash that `\char` prints shows. */
function escapedCharacter(character: string): string {
  const named = NAMED_CHARACTERS[character];
  if (named) return `\\${named}{}`;
  return /[{}#$%&_]/.test(character) ? `\\${character}` : character;
}

const NAMED_CHARACTERS: Record<string, string> = {
  "\\": "textbackslash",
  "~": "textasciitilde",
  "^": "textasciicircum",
};

/** `\string\name` prints the name with its backslash; `\@gobble` before it takes the backslash. */
const STRING = /(\\@gobble\s*)?\\string\s*\\([a-zA-Z@]+|[^a-zA-Z@\s])/g;

const NOT_IN_MATH = new RegExp(
  [
    String.raw`(?<!\\)%[^\n]*(?:\n[ \t]*)?`,
    String.raw`\\(?:raise|lower)\s*${LENGTH}`,
    String.raw`\\(?:leavevmode|ignorespaces|xspace|m@th)(?![a-zA-Z@])[ \t\n]*`,
  ].join("|"),
  "g",
);

/**
 * The body for the math typesetter, which knows no paragraphs nor raised boxes: without its
 * comments and the commands it would stop at. What it draws stays.
 */
export function mathBody(body: string): string {
  return body.replace(NOT_IN_MATH, "");
}
