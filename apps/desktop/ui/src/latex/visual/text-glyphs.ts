// What running text is drawn as: joined lines, dashes, quotation marks and German shorthands.
import { commentStart } from "../scan/comments";
import { DEFINITION_COMMANDS } from "../scan/definitions";
import { lineEnd, lineStart } from "../scan/lines";
import { SECTIONING_COMMANDS } from "../syntax/vocabulary";
import type { Walker } from "./walker";

const STRUCTURAL_COMMANDS = [
  ...[...DEFINITION_COMMANDS.keys(), ...SECTIONING_COMMANDS],
  ...`begin end item numberwithin counterwithin setcounter nomenclature acro acrodef newacronym par
    noindent label caption centering maketitle tableofcontents listoffigures listoftables newpage
    clearpage cleardoublepage appendix bibliography bibliographystyle printbibliography input include
    bibitem`.split(/\s+/),
];
const STRUCTURAL = new RegExp(
  String.raw`^\s*(?:\\(?:${STRUCTURAL_COMMANDS.join("|")})(?![a-zA-Z])|\\[[\]]|\$\$|%|(?:<{7}|>{7})(?: |$)|={7}$)`,
);
/** The structural commands after which a paragraph's text goes on. */
const STARTS_TEXT = /^\s*\\(?:item|bibitem|noindent|par)(?![a-zA-Z])/;
const FORCED_BREAK = /\\\\\*?(?:\[[^\]]*\])?$/;

function joinsLines(text: string, lineBreak: number): boolean {
  // The next line first: it is often markup, and then this line needn't be read.
  const next = text.slice(lineBreak + 1, lineEnd(text, lineBreak + 1));
  if (!/\S/.test(next) || STRUCTURAL.test(next)) return false;
  const line = text.slice(lineStart(text, lineBreak), lineBreak).trimEnd();
  if (line === "" || FORCED_BREAK.test(line.slice(-80)) || commentStart(line) >= 0) return false;
  return !STRUCTURAL.test(line) || STARTS_TEXT.test(line);
}

const LIGATURES = new Map(
  Object.entries({ "---": "—", "--": "–", "``": "“", "''": "”", "`": "‘", "'": "’" }),
);

/** What a double quote makes of the character after it. */
const SHORTHANDS = new Map(
  Object.entries({
    ...Object.fromEntries(
      [..."aouAOUeiEI"].map((letter) => [letter, `${letter}\u0308`.normalize("NFC")]),
    ),
    ...{ s: "ß", z: "ß", S: "SS", Z: "SS", "`": "„", "'": "“", "<": "«", ">": "»" },
    ...{ "=": "-", "~": "-", "-": "", '"': "", "|": "" },
  }),
);

/** Adds the glyphs of a run of text, and answers where the last of them ends. */
export function addTextGlyphs(walker: Walker, from: number, to: number, mono: boolean): number {
  const { text } = walker;
  let position = from;
  while (position < to) {
    const start = position++;
    const code = text.charCodeAt(start);
    // Letters and most other characters stand for themselves; this test passes them quickly.
    if (code > 96 || (code > 45 && code !== 96) || (code < 34 && code !== 10)) continue;
    const character = text[start];
    if (character === "\n") {
      if (joinsLines(text, start)) walker.glyph(start, position, " ");
    } else if (mono) continue;
    else if (character === '"') {
      const shorthand = SHORTHANDS.get(text[position]);
      if (shorthand !== undefined && walker.hasShorthands())
        position = walker.glyph(start, position + 1, shorthand);
    } else if (character === "-" || character === "`" || character === "'") {
      const longest = Math.min(to, start + (character === "-" ? 3 : 2));
      while (position < longest && text[position] === character) position++;
      const ligature = LIGATURES.get(text.slice(start, position));
      if (ligature) walker.glyph(start, position, ligature);
    }
  }
  return position;
}
