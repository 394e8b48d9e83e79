/** What a cell's content shows as in the grid: styled text, math, breaks, rules; and its colour. */
import {
  chosenBranch,
  compareNumbers,
  matchConditions,
  readInteger,
  type Condition,
} from "../scan/conditionals";
import { CHAR_CODE, commandNameEnd, matchAt, printedCharacter } from "../scan/characters";
import { EMPTY_COMMANDS, type Meanings } from "../readers/definitions";
import { applyArguments, type Macro } from "../scan/expansion";
import { macroArguments } from "../scan/macro-use";
import { printedLetterAt, TEXT_SYMBOLS } from "../scan/accents";
import type { Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import { LENGTH } from "../visual/macro-body";
import { formatUnits, type UnitOptions } from "../visual/units";
import { BETWEEN_ROWS } from "./table";

export interface Style {
  bold: boolean;
  italic: boolean;
  mono: boolean;
  smallcaps: boolean;
  underline: boolean;
}

export type CellPiece =
  | ({ kind: "text"; text: string; muted: boolean } & Style)
  | ({ kind: "math"; latex: string } & Style)
  | { kind: "break" }
  | { kind: "placeholder"; name: string }
  | { kind: "rule"; width: number };

/** What a name means in a cell: a macro of the project, or the command that a `\let` made it. */
export type CellMeaning = Macro | { command: string };

/** What a control word means in a cell; undefined for a command that the project doesn't define. */
export type MacroLookup = (name: string) => CellMeaning | undefined;

/** The highest parameter of a body, for a macro that the math typesetter's list alone gives. */
function highestParameter(body: string): number {
  let arity = 0;
  for (const [, digit] of body.matchAll(/(?<!#)#([1-9])/g)) arity = Math.max(arity, Number(digit));
  return arity;
}

/**
 * What names mean in the cells of a table where `meanings` hold: the names a `\let` gave, the
 * macros in effect, then those that only the math typesetter's list has.
 */
export function cellMeanings(
  { definitions, aliases }: Meanings,
  math: Readonly<Record<string, string>>,
): MacroLookup {
  return (name) => {
    const command = aliases?.get(name);
    if (command !== undefined) return { command };
    const macro = definitions?.get(name);
    if (macro) return macro;
    const body = math[`\\${name}`];
    return body === undefined ? undefined : { body, arity: highestParameter(body) };
  };
}

const PLAIN: Style = {
  bold: false,
  italic: false,
  mono: false,
  smallcaps: false,
  underline: false,
};

const SYMBOLS: Record<string, string> = {
  "%": "%",
  "&": "&",
  $: "$",
  "#": "#",
  _: "_",
  "{": "{",
  "}": "}",
  ",": "\u2009",
  ";": " ",
  ":": " ",
  " ": " ",
  "-": "",
  "@": "",
  "/": "",
  ldots: "...",
  dots: "...",
  textbackslash: "\\",
  textasciitilde: "~",
  textasciicircum: "^",
  textbar: "|",
  textless: "<",
  textgreater: ">",
  textdegree: "°",
  textregistered: "®",
  copyright: "©",
  texttrademark: "™",
  S: "§",
  P: "¶",
  pounds: "£",
  euro: "€",
  quad: "\u2003",
  qquad: "\u2003\u2003",
  enspace: "\u2002",
  thinspace: "\u2009",
  checkmark: "✓",
  times: "×",
};
const STYLED: Record<string, Partial<Style> | null> = {
  textbf: { bold: true },
  textit: { italic: true },
  textsl: { italic: true },
  emph: { italic: true },
  texttt: { mono: true },
  textsc: { smallcaps: true },
  underline: { underline: true },
  uline: { underline: true },
  textup: { italic: false },
  textmd: { bold: false },
  textnormal: { bold: false, italic: false, mono: false, smallcaps: false },
  textrm: null,
  textsf: null,
  text: null,
  mbox: null,
  hbox: null,
  llap: null,
  rlap: null,
  smash: null,
};
const SWITCHED: Record<string, Partial<Style> | null> = {
  bfseries: { bold: true },
  bf: { bold: true },
  itshape: { italic: true },
  it: { italic: true },
  slshape: { italic: true },
  em: { italic: true },
  ttfamily: { mono: true },
  tt: { mono: true },
  scshape: { smallcaps: true },
  sc: { smallcaps: true },
  normalfont: { bold: false, italic: false, mono: false, smallcaps: false },
  mdseries: { bold: false },
  upshape: { italic: false },
  rmfamily: null,
  sffamily: null,
};
/** TeX's own commands that space or move by the length after them, and print no text. */
const SPACING = new Set(["kern", "mkern", "hskip", "vskip", "mskip", "raise", "lower"]);
const SPACED = new RegExp(String.raw`\s*${LENGTH} ?`, "y");
/** The width that `\hbox` may be given before its content. */
const BOX_SIZE = new RegExp(String.raw`to\s*${LENGTH}\s*`, "y");
const SKIPPED: Record<string, string> = {
  fontsize: "mm",
  cellcolor: "om",
  rowcolor: "om",
  vspace: "m",
  hspace: "m",
  label: "m",
  phantom: "m",
  hphantom: "m",
  vphantom: "m",
  raisebox: "m",
  color: "om",
};
const WRAPPERS: Record<string, string> = {
  makecell: "o",
  shortstack: "o",
  thead: "o",
  parbox: "om",
  minipage: "om",
};
const UNITS: Record<string, number> = {
  SI: 2,
  qty: 2,
  si: 1,
  unit: 1,
  num: 1,
  ang: 1,
  SIrange: 3,
  qtyrange: 3,
  numrange: 2,
  SIlist: 2,
  qtylist: 2,
  numlist: 1,
  qtyproduct: 2,
  numproduct: 1,
};
const IGNORED = new Set(
  "tiny scriptsize footnotesize small normalsize large Large LARGE huge Huge centering raggedright raggedleft arraybackslash strut hfill hss noindent relax selectfont null bigstrut".split(
    " ",
  ),
);
/** The arguments before the body of a table that a cell may hold. */
const NESTED_TABLES: Record<string, string> = {
  tabular: "om",
  array: "om",
  "tabular*": "mom",
  tabularx: "mom",
  tabulary: "mom",
};
const BREAKS = new Set(["\\", "newline", "linebreak", "tabularnewline"]);
const TO_EM: Record<string, number> = { cm: 2.845, mm: 0.2845, pt: 0.1, em: 1, in: 7.227 };

class Reader {
  readonly pieces: CellPiece[] = [];
  expansions = 0;
  #conditions?: Map<number, Condition>;
  #scanner?: Scanner;

  constructor(
    readonly text: string,
    readonly macros: MacroLookup,
    readonly units: UnitOptions,
  ) {}

  /** The end of the group that opens at `open` (the position after its `}`), or -1. */
  close(open: number, closer = "}"): number {
    const opener = this.text[open];
    let depth = 0;
    for (let at = open; at < this.text.length; at++) {
      const character = this.text[at];
      if (character === "\\") at++;
      else if (character === "%") {
        const end = this.text.indexOf("\n", at);
        at = end < 0 ? this.text.length : end;
      } else if (character === opener && opener !== closer) depth++;
      else if (character === closer && (opener === closer || --depth === 0)) return at + 1;
    }
    return -1;
  }

  /**
   * The arguments of `pattern` at `at` (o `[…]`, m `{…}`, p `(…)`): their contents, the end, and
   * where the last one's content starts; null when a braced one is missing.
   */
  args(at: number, pattern: string, to: number): [string[], number, number] | null {
    const found: string[] = [];
    let last = at;
    for (const kind of pattern) {
      while (at < to && /\s/.test(this.text[at])) at++;
      const open = kind === "m" ? "{" : kind === "o" ? "[" : "(";
      if (this.text[at] !== open) {
        if (kind === "m") return null;
        continue;
      }
      const end = this.close(at, kind === "m" ? "}" : kind === "o" ? "]" : ")");
      if (end < 0 || end > to) return null;
      found.push(this.text.slice(at + 1, end - 1));
      last = at + 1;
      at = end;
    }
    return [found, at, last];
  }

  text_(text: string, style: Style, muted = false): void {
    this.pieces.push({ kind: "text", text, muted, ...style });
  }

  /** Reads `text[from, to)` with `style`. */
  read(from: number, to: number, outer: Style): void {
    let style = { ...outer };
    let at = from;
    while (at < to) {
      const character = this.text[at];
      if (character === "$") {
        const double = this.text[at + 1] === "$";
        const delimiter = double ? "$$" : "$";
        let end = at + delimiter.length;
        while (end < to && !this.text.startsWith(delimiter, end))
          end += this.text[end] === "\\" ? 2 : 1;
        if (end >= to) {
          this.text_(this.text.slice(at, to), style, true);
          return;
        }
        this.pieces.push({
          kind: "math",
          latex: this.text.slice(at + delimiter.length, end),
          ...style,
        });
        at = end + delimiter.length;
      } else if (character === "{") {
        const end = this.close(at);
        const stop = end < 0 || end > to ? to : end - 1;
        this.read(at + 1, stop, style);
        at = stop + 1;
      } else if (character === "}") at++;
      else if (character === "~") {
        this.text_("\u00a0", style);
        at++;
      } else if (character === "%") {
        const end = this.text.indexOf("\n", at);
        at = end < 0 || end > to ? to : end + 1;
      } else if (character === "\\") {
        const next = this.command(at, to, style);
        if (typeof next === "number") at = next;
        else [at, style] = next;
      } else {
        let end = at;
        while (end < to && !"$\\{}~%".includes(this.text[end])) end++;
        this.text_(this.text.slice(at, end).replace(/\s+/g, " "), style);
        at = end;
      }
    }
  }

  /**
   * A table nested in a cell, from the argument of its `\\begin` on: its cells one after another
   * and its rows on lines of their own, as it prints. Null when it isn't closed within `to`.
   */
  nestedTable(at: number, to: number, style: Style): number | null {
    const environment = this.args(at, "m", to);
    const pattern = environment && NESTED_TABLES[environment[0][0].trim()];
    const spec = pattern ? this.args(environment[1], pattern, to) : null;
    if (!environment || !spec) return null;
    const ending = `\\end{${environment[0][0].trim()}}`;
    const close = this.text.indexOf(ending, spec[1]);
    if (close < 0 || close + ending.length > to) return null;
    const inner = this.text.slice(spec[1], close).replace(/(^|[^\\])&/g, "$1 ");
    const reader = new Reader(inner, this.macros, this.units);
    reader.expansions = this.expansions;
    reader.read(0, inner.length, style);
    this.expansions = reader.expansions;
    this.pieces.push(...reader.pieces);
    return close + ending.length;
  }

  /** Blanks after a control word, such as `\\or`, are no text. */
  skipBlanks(at: number): number {
    while (this.text[at] === " " || this.text[at] === "\t") at++;
    return at;
  }

  get scanner(): Scanner {
    return (this.#scanner ??= new Scanner(this.text));
  }

  /** The condition whose `\if…` stands at `at`, when its `\fi` comes before `to`. */
  condition(at: number, to: number): Condition | null {
    this.#conditions ??= matchConditions(this.scanner);
    const condition = this.#conditions.get(at);
    return condition && condition.fi.to <= to ? condition : null;
  }

  /**
   * `\ifcase\NAME … \or … \else … \fi` or `\ifnum\NAME OP NUMBER … \else … \fi`: the branch
   * that a project macro's value picks, or every branch when the value is unknown. Null when the
   * text is not of that form.
   */
  conditional(name: string, at: number, end: number, to: number, style: Style): number | null {
    const condition = this.condition(at, to);
    if (!condition) return null;
    const test =
      name === "ifcase" ? /\\([a-zA-Z@]+)\s*/y : /\\([a-zA-Z@]+)\s*([<>=])\s*([+-]?\d+)\s*/y;
    test.lastIndex = end;
    const found = test.exec(this.text);
    const { separators, fi } = condition;
    if (!found || test.lastIndex > (separators[0] ?? fi).from) return null;
    const start = test.lastIndex;
    const meaning = this.macros(found[1]);
    const value = readInteger(meaning && "body" in meaning ? meaning.body : "");
    let chosen: Range | null | undefined;
    if (value !== null && name === "ifcase") chosen = chosenBranch(condition, start, value);
    else if (value !== null) {
      const otherwise = separators.findIndex((separator) => separator.name === "else");
      const branch = (index: number): Range => ({
        from: index === 0 ? start : separators[index - 1].to,
        to: (separators.at(index) ?? fi).from,
      });
      if (compareNumbers(value, found[2], Number(found[3]))) chosen = branch(0);
      else chosen = otherwise < 0 ? null : branch(otherwise + 1);
    }
    if (chosen !== undefined) {
      if (chosen) this.read(this.skipBlanks(chosen.from), chosen.to, style);
      return fi.to;
    }
    const bounds = [start, ...separators.flatMap(({ from, to }) => [from, to]), fi.from];
    let first = true;
    for (let index = 0; index < bounds.length; index += 2) {
      const [from, until] = [bounds[index], bounds[index + 1]];
      if (this.text.slice(from, until).trim() === "") continue;
      if (!first) this.text_(" / ", style, true);
      first = false;
      this.read(this.skipBlanks(from), until, style);
    }
    return fi.to;
  }

  /** Reads the command at `at`: the position after it, or that and the style it switches to. */
  command(at: number, to: number, style: Style): number | [number, Style] {
    const word = /\\([a-zA-Z@]+\*?|[^])/y;
    word.lastIndex = at;
    const match = word.exec(this.text);
    const muted = (stop: number) => {
      this.text_(this.text.slice(at, stop), style, true);
      return stop;
    };
    // A backslash that ends the text escapes nothing: it shows as it stands.
    if (!match) return muted(to);
    const written = match[1].replace(/\*$/, "");
    const isWord = /^[a-zA-Z@]/.test(written);
    const meaning = isWord ? this.macros(written) : undefined;
    // A name that a `\let` made for a command is read as that command.
    const name = meaning && "command" in meaning ? meaning.command : written;
    const macro = meaning && "body" in meaning ? meaning : undefined;
    const letter = name === written ? printedLetterAt(this.text, at) : null;
    if (letter && letter.to <= to) {
      this.text_(letter.text, style);
      return letter.to;
    }
    let end = at + match[0].length;
    if (isWord) while (end < to && (this.text[end] === " " || this.text[end] === "\t")) end++;
    if (name !== written && EMPTY_COMMANDS.has(name)) return end;
    if (name === "(") {
      const close = this.text.indexOf("\\)", end);
      if (close < 0 || close > to) return muted(to);
      this.pieces.push({ kind: "math", latex: this.text.slice(end, close), ...style });
      return close + 2;
    }
    if (BREAKS.has(name)) {
      this.pieces.push({ kind: "break" });
      return name === "\\" ? (this.args(end, "o", to)?.[1] ?? end) : end;
    }
    if (name in SYMBOLS) {
      this.text_(SYMBOLS[name], style);
      return end;
    }
    if (SPACING.has(name) && !macro) {
      const length = matchAt(SPACED, this.text, end);
      return length && end + length[0].length <= to ? end + length[0].length : muted(end);
    }
    if (name === "hbox" && !macro) {
      end += matchAt(BOX_SIZE, this.text, end)?.[0].length ?? 0;
    }
    if (name in STYLED) {
      const read = this.args(end, "m", to);
      if (!read) return muted(end);
      this.read(read[2], read[1] - 1, { ...style, ...STYLED[name] });
      return read[1];
    }
    if (name === "url" || name === "nolinkurl") {
      const read = this.args(end, "m", to);
      if (!read) return muted(end);
      this.text_(read[0][0], { ...style, mono: true });
      return read[1];
    }
    if (name === "href") {
      const read = this.args(end, "mm", to);
      if (!read) return muted(end);
      this.read(read[2], read[1] - 1, style);
      return read[1];
    }
    if (name === "textcolor") {
      const read = this.args(end, "omm", to);
      if (!read) return muted(end);
      this.read(read[2], read[1] - 1, style);
      return read[1];
    }
    if (name in SWITCHED) return [end, { ...style, ...SWITCHED[name] }];
    if (name in WRAPPERS) {
      const read = this.args(end, WRAPPERS[name] + "m", to);
      if (!read) return muted(end);
      this.read(read[2], read[1] - 1, style);
      return read[1];
    }
    if (name in SKIPPED) return this.args(end, SKIPPED[name], to)?.[1] ?? end;
    // A rule in a cell, or between the rows of a table nested in one, draws no text.
    if (name in BETWEEN_ROWS) return this.args(end, BETWEEN_ROWS[name], to)?.[1] ?? end;
    if (name in UNITS) {
      const read = this.args(end, "o" + "m".repeat(UNITS[name]), to);
      if (!read) return muted(end);
      const values = read[0].slice(read[0].length - UNITS[name]);
      this.text_(formatUnits(name, values, this.units), style);
      return read[1];
    }
    if (name === "rule") {
      const read = this.args(end, "omm", to);
      if (!read) return end;
      const [width, height] = read[0].slice(-2).map((value) => value.replace(/\s/g, ""));
      const w = /^(\d*\.?\d+)(cm|mm|pt|em|in)$/.exec(width);
      const h = /^(\d*\.?\d+)(mm|pt)$/.exec(height);
      if (w && h && Number(h[1]) <= (h[2] === "mm" ? 1 : 3)) {
        this.pieces.push({ kind: "rule", width: Math.round(Number(w[1]) * TO_EM[w[2]] * 10) / 10 });
      }
      return read[1];
    }
    if (name === "begin") {
      const after = this.nestedTable(end, to, style);
      if (after !== null) return after;
    }
    if (name === "ifcase" || name === "ifnum") {
      const after = this.conditional(name, at, end, to, style);
      if (after !== null) return after;
    }
    if (name === "char") {
      const code = matchAt(CHARACTER, this.text, at);
      if (code && at + code[0].length <= to) {
        this.text_(printedCharacter(code), style);
        return at + code[0].length;
      }
    }
    // `\string` prints the control sequence after it as it is written.
    if (name === "string" && end < to) {
      const next = Math.min(to, this.text[end] === "\\" ? commandNameEnd(this.text, end) : end + 1);
      this.text_(this.text.slice(end, next), style);
      return next;
    }
    if (IGNORED.has(name)) return end;
    const takes = macro !== undefined && (macro.arity > 0 || macro.delimiters !== undefined);
    const given = takes ? macroArguments(this.scanner, end, macro) : null;
    if (takes && (!given || given.to > to)) return muted(end);
    const args = given?.args.map((argument) => argument.text) ?? [];
    // What `\expandafter` reorders, a cell shows in the same order.
    const body =
      macro && applyArguments(macro, args, given?.options[0]?.text).replace(EXPANDAFTER, "");
    if (given) end = given.to;
    if (body !== undefined && this.expansions < 64) {
      this.expansions++;
      if (body.trim() === "") this.pieces.push({ kind: "placeholder", name });
      else {
        const inner = new Reader(body, this.macros, this.units);
        inner.expansions = this.expansions;
        inner.read(0, body.length, style);
        this.expansions = inner.expansions;
        this.pieces.push(...inner.pieces);
      }
      return end;
    }
    const symbol = TEXT_SYMBOLS.get(name);
    if (symbol !== undefined && isWord) {
      this.text_(symbol, style);
      return end;
    }
    let stop = end;
    for (
      let count = 0;
      count < 4 && (this.text[stop] === "{" || this.text[stop] === "[");
      count++
    ) {
      const close = this.close(stop, this.text[stop] === "{" ? "}" : "]");
      if (close < 0 || close > to) break;
      stop = close;
    }
    return muted(stop);
  }
}

const CHARACTER = new RegExp(CHAR_CODE, "y");
const EXPANDAFTER = /\\expandafter(?![a-zA-Z@])\s*/g;

function sameStyle(a: CellPiece, b: CellPiece): boolean {
  if (a.kind !== "text" || b.kind !== "text") return false;
  return (["muted", "bold", "italic", "mono", "smallcaps", "underline"] as const).every(
    (key) => a[key] === b[key],
  );
}

/** The pieces a cell's content shows as. */
export function cellPieces(
  content: string,
  macros: MacroLookup = () => undefined,
  units: UnitOptions = { decimalMarker: "." },
): CellPiece[] {
  const reader = new Reader(content, macros, units);
  reader.read(0, content.length, PLAIN);
  const joined: CellPiece[] = [];
  for (const piece of reader.pieces) {
    const last = joined[joined.length - 1];
    if (last && piece.kind === "text" && last.kind === "text" && sameStyle(last, piece)) {
      last.text += piece.text;
    } else joined.push(piece.kind === "text" ? { ...piece } : piece);
  }
  const texts = joined.filter((piece) => piece.kind === "text");
  if (texts[0]) texts[0].text = texts[0].text.trimStart();
  if (texts.at(-1)) texts.at(-1)!.text = texts.at(-1)!.text.trimEnd();
  return joined.filter((piece) => piece.kind !== "text" || piece.text !== "");
}

const NAMED: Record<string, string> = {
  red: "#e53935",
  green: "#2e9d4f",
  blue: "#2f6fd6",
  cyan: "#18a8c9",
  magenta: "#c2378d",
  yellow: "#e8c12e",
  orange: "#ef8a23",
  violet: "#7c4fd1",
  purple: "#8c3fb0",
  brown: "#8a5a35",
  pink: "#e56b9b",
  olive: "#7d7f2a",
  teal: "#1e8f86",
  lime: "#9ccb3b",
  gray: "#8a8a8a",
  lightgray: "#bfbfbf",
  darkgray: "#404040",
  black: "#000000",
  white: "#ffffff",
};

function rgb(hex: string): number[] {
  return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
}

function colourOf(model: string | undefined, spec: string): string | null {
  const numbers = spec.split(/\s*,\s*/).map(Number);
  const channel = (value: number) => Math.round(value);
  switch (model) {
    case undefined:
      break;
    case "gray":
      return numbers.length === 1 && numbers[0] >= 0 && numbers[0] <= 1
        ? `rgb(${Array(3)
            .fill(channel(numbers[0] * 255))
            .join(", ")})`
        : null;
    case "rgb":
      return numbers.length === 3 && numbers.every((value) => value >= 0 && value <= 1)
        ? `rgb(${numbers.map((value) => channel(value * 255)).join(", ")})`
        : null;
    case "RGB":
      return numbers.length === 3 && numbers.every((value) => value >= 0 && value <= 255)
        ? `rgb(${numbers.map(channel).join(", ")})`
        : null;
    case "HTML":
      return /^[0-9a-fA-F]{6}$/.test(spec.trim()) ? `#${spec.trim()}` : null;
    default:
      return null;
  }
  const found = /^\s*([a-zA-Z]+)\s*(?:!\s*(\d{1,3})\s*(?:!\s*([a-zA-Z]+)\s*)?)?$/.exec(spec);
  if (!found) return null;
  const first = NAMED[found[1].toLowerCase()];
  if (!first) return null;
  if (found[2] === undefined) return first;
  const second = found[3] === undefined ? "#ffffff" : NAMED[found[3].toLowerCase()];
  if (!second) return null;
  const share = Math.min(100, Number(found[2])) / 100;
  const [a, b] = [rgb(first), rgb(second)];
  return `rgb(${a.map((value, index) => Math.round(value * share + b[index] * (1 - share))).join(", ")})`;
}

function colourCommand(text: string, name: string): string | null {
  const found = new RegExp(`\\\\${name}\\s*(?:\\[([^\\]]*)\\])?\\s*\\{([^{}]*)\\}`).exec(text);
  return found ? colourOf(found[1]?.trim(), found[2]) : null;
}

export function cellColour(content: string): string | null {
  return colourCommand(content, "cellcolor");
}

export function rowColour(prefix: string): string | null {
  return colourCommand(prefix, "rowcolor");
}

/** The text split after each `/` that a line may break at. */
export function breakPoints(text: string): string[] {
  return text.split(/(?<=\/)(?=[^\s/])/);
}
