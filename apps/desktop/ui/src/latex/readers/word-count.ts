import { composeAccents } from "../scan/accents";
import { commandNameAt, isEscaped, nameSet } from "../scan/characters";
import { findEnvironment } from "../scan/document";
import type { Range } from "../scan/ranges";
import { Scanner, type Argument } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { isFormulaEnvironment } from "../syntax/formulas";
import {
  CITATION_COMMANDS,
  INCLUDE_COMMANDS,
  REFERENCE_COMMANDS,
  SECTIONING_COMMANDS,
} from "../syntax/vocabulary";

export interface WordCount {
  text: number;
  headings: number;
  captions: number;
  inlineMath: number;
  displayMath: number;
  /** The files that the text reads in, as it names them. */
  includes: string[];
}

type Tally = "text" | "headings" | "captions";

const CAPTION_COMMANDS = nameSet("caption footnote marginpar");
const UNCOUNTED_ENVIRONMENTS = nameSet("tikzpicture tabular* thebibliography");

/** The commands whose arguments hold no words, each with the number of groups that it takes. */
const WORDLESS_COMMANDS = new Map([
  ...[
    ...CITATION_COMMANDS,
    ...REFERENCE_COMMANDS,
    ...INCLUDE_COMMANDS,
    ...nameSet(`label nocite includegraphics includeonly usepackage RequirePackage documentclass
      bibliography bibliographystyle addbibresource end url hypersetup vspace hspace graphicspath
      color pagestyle thispagestyle`),
  ].map((name) => [name, 1] as const),
  ...[
    ...nameSet(`href setlength addtolength setcounter newcommand renewcommand providecommand
      DeclareMathOperator textcolor numberwithin`),
  ].map((name) => [name, 2] as const),
]);

const DEEPEST = 32;

// What a character is to a word: a word starts with a letter or digit, goes on through letters,
// marks, digits, apostrophes and hyphens, and counts when it holds a letter.
const OTHER = 0;
const LETTER = 1;
const DIGIT = 2;
const INSIDE = 3;
const UNKNOWN = 255;

const KINDS = /(\p{L})|(\p{N})|[\p{M}'’-]/u;
/** The kinds of the characters of the first plane, each looked up in the Unicode tables once. */
const planeKinds = new Uint8Array(0x10000).fill(UNKNOWN);

function lookUpKind(code: number): number {
  const match = KINDS.exec(String.fromCodePoint(code));
  return !match ? OTHER : match[1] ? LETTER : match[2] ? DIGIT : INSIDE;
}

function kindOf(code: number): number {
  if (code > 0xffff) return lookUpKind(code);
  if (planeKinds[code] === UNKNOWN) planeKinds[code] = lookUpKind(code);
  return planeKinds[code];
}

/** The words of the prose between `from` and `to`, in one pass over its characters. */
function wordsIn(prose: string, from: number, to: number): number {
  let words = 0;
  let inWord = false;
  let lettered = false;
  for (let index = from; index < to; index++) {
    const code = prose.codePointAt(index) ?? 0;
    if (code > 0xffff) index++;
    const kind = kindOf(code);
    if (inWord && kind !== OTHER) {
      lettered ||= kind === LETTER;
      continue;
    }
    if (inWord && lettered) words++;
    inWord = kind === LETTER || kind === DIGIT;
    lettered = kind === LETTER;
  }
  return inWord && lettered ? words + 1 : words;
}

/** Counts the words of a text's prose into its tallies, and its formulas. */
class Counter {
  readonly words: Record<Tally, number> = { text: 0, headings: 0, captions: 0 };
  readonly found = { inlineMath: 0, displayMath: 0, includes: [] as string[] };

  constructor(private readonly scanner: Scanner) {}

  read({ from, to }: Range, tally: Tally, depth = 0): void {
    const { code } = this.scanner;
    let start = from;
    for (let position = from; position < to; position++) {
      if (code[position] !== "\\" && code[position] !== "$") continue;
      this.words[tally] += wordsIn(code, start, position);
      start =
        code[position] === "$"
          ? this.skipDollars(position, to)
          : this.skipCommand(position, to, depth);
      position = start - 1;
    }
    this.words[tally] += wordsIn(code, start, to);
  }

  /** The position after the next unescaped `closer` before `limit`, else `limit`. */
  private after(closer: string, from: number, limit: number): number {
    const code = this.scanner.code.slice(0, limit);
    let position = code.indexOf(closer, from);
    while (position >= 0 && isEscaped(code, position))
      position = code.indexOf(closer, position + 1);
    return position < 0 ? limit : position + closer.length;
  }

  private skipDollars(position: number, limit: number): number {
    const dollars = this.scanner.code[position + 1] === "$" ? "$$" : "$";
    this.found[dollars === "$" ? "inlineMath" : "displayMath"]++;
    return this.after(dollars, position + dollars.length, limit);
  }

  private skipCommand(position: number, limit: number, depth: number): number {
    const name = commandNameAt(this.scanner.code, position) ?? "";
    const end = position + 1 + name.length;
    if (name === "(" || name === "[") {
      this.found[name === "(" ? "inlineMath" : "displayMath"]++;
      return this.after(name === "(" ? "\\)" : "\\]", end, limit);
    }
    if (name === "begin") return this.skipBegin(end, limit);
    const tally = SECTIONING_COMMANDS.has(name)
      ? "headings"
      : CAPTION_COMMANDS.has(name)
        ? "captions"
        : null;
    const groups = tally ? 1 : WORDLESS_COMMANDS.get(name);
    const last = groups && this.lastArgument(end, groups);
    if (!last || (tally && depth > DEEPEST)) return end;
    if (tally) this.read({ from: last.contentFrom, to: last.contentTo }, tally, depth + 1);
    if (INCLUDE_COMMANDS.has(name)) this.found.includes.push(last.code.trim());
    return last.to;
  }

  private lastArgument(position: number, groups: number): Argument | undefined {
    const start = this.scanner.code[position] === "*" ? position + 1 : position;
    return this.scanner.arguments(start, "oot".repeat(groups))?.args.at(-1);
  }

  private skipBegin(position: number, limit: number): number {
    const name = this.scanner.group(position);
    if (!name) return position;
    const formula = isFormulaEnvironment(name.code);
    if (formula) this.found.displayMath++;
    return formula || UNCOUNTED_ENVIRONMENTS.has(name.code)
      ? this.after(`\\end{${name.code}}`, name.to, limit)
      : name.to;
  }
}

/** Counts the words and formulas of a file's document body, or of all of it when it has none. */
export function countWords(text: string): WordCount {
  const code = composeAccents(blankInert(text));
  const scanner = new Scanner(code, { code });
  const counter = new Counter(scanner);
  counter.read(findEnvironment(scanner, "document")?.body ?? { from: 0, to: code.length }, "text");
  return { ...counter.words, ...counter.found };
}

export function totalWords({ text, headings, captions }: WordCount): number {
  return text + headings + captions;
}
