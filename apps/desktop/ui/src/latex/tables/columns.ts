/** The column specification of a table: `@{}l*{2}{c}p{3cm}` as columns and what stands between. */
import { findClose, macroArgument } from "../scan/groups";

export type Alignment = "left" | "center" | "right" | "paragraph" | "fill" | "number";
export type TextAlignment = "left" | "center" | "right";

export interface Column {
  /** Its text in the column specification, with the `>{…}` before and the `<{…}` after it. */
  raw: string;
  letter: string;
  align: Alignment;
  width: string | null;
  text: TextAlignment;
}

export interface ColumnSpec {
  columns: Column[];
  /** One more than the columns: before the first, between columns and after the last. */
  separators: string[];
}

/** A specification that expands past this is taken for a mistake, as `*{64}{*{64}{c}}` would be. */
const MAX_COLUMNS = 1000;
const ARGUMENTS: Record<string, number> = { p: 1, m: 1, b: 1, P: 1, M: 1, B: 1, D: 3, w: 2, W: 2 };
const SWITCHES =
  /\\(?:centering|Centering|raggedleft|RaggedLeft|raggedright|RaggedRight)(?![a-zA-Z@])/;
const SWITCH_ALIGNMENT: Record<string, TextAlignment> = {
  centering: "center",
  Centering: "center",
  raggedleft: "right",
  RaggedLeft: "right",
  raggedright: "left",
  RaggedRight: "left",
};

/** The braced group at `position` (after blanks) as [content, end], or null. */
function braced(text: string, position: number): [string, number] | null {
  while (text[position] === " ") position++;
  if (text[position] !== "{") return null;
  const close = findClose(text, position, "}", { acrossParagraphs: true });
  return close < 0 ? null : [text.slice(position + 1, close), close + 1];
}

function bracketed(text: string, position: number): number {
  if (text[position] !== "[") return position;
  const close = text.indexOf("]", position);
  return close < 0 ? position : close + 1;
}

function textOfPrefix(prefix: string): TextAlignment {
  const found = SWITCHES.exec(prefix);
  return found ? SWITCH_ALIGNMENT[found[0].slice(1)] : "left";
}

/** The column that `raw` (its letter at `letterAt`, arguments `args`) stands for. */
function makeColumn(raw: string, letter: string, args: string[], prefix: string): Column {
  const column = (align: Alignment, text: TextAlignment, width: string | null = null) => ({
    raw,
    letter,
    align,
    width,
    text,
  });
  switch (letter) {
    case "l":
    case "L":
      return column("left", "left");
    case "c":
    case "C":
      return column("center", "center");
    case "r":
    case "R":
      return column("right", "right");
    case "X":
      return column("fill", textOfPrefix(prefix));
    case "S":
    case "s":
    case "D":
      return column("number", "center");
    case "w":
    case "W": {
      const first = args[0].trim();
      const text = first === "c" ? "center" : first === "r" ? "right" : "left";
      return column(text, text, args[1].trim());
    }
    case "p":
    case "m":
    case "b":
    case "P":
    case "M":
    case "B":
      return column("paragraph", textOfPrefix(prefix), args[0].trim());
    default:
      return column("left", "left");
  }
}

interface Reading {
  columns: Column[];
  separators: string[];
}

function read(spec: string, depth: number): Reading | null {
  const columns: Column[] = [];
  const separators = [""];
  let prefix = "";
  let position = 0;
  const separator = (text: string) => (separators[separators.length - 1] += text);
  while (position < spec.length) {
    const character = spec[position];
    if (/\s/.test(character)) {
      if (prefix) prefix += character;
      else separator(character);
      position++;
    } else if ("|:;".includes(character)) {
      if (prefix) return null;
      separator(character);
      position++;
    } else if (character === "@" || character === "!") {
      const group = braced(spec, position + 1);
      if (!group || prefix) return null;
      separator(spec.slice(position, group[1]));
      position = group[1];
    } else if (character === ">") {
      const group = braced(spec, position + 1);
      if (!group) return null;
      prefix += spec.slice(position, group[1]);
      position = group[1];
    } else if (character === "<") {
      const group = braced(spec, position + 1);
      const last = columns[columns.length - 1];
      if (!group || !last || separators[separators.length - 1] !== "") return null;
      last.raw += spec.slice(position, group[1]);
      position = group[1];
    } else if (character === "*") {
      // TeX takes a count or a body of one character without braces: `*6{lc}`, `*{25}c`.
      const count = macroArgument(spec, position + 1);
      const body = count && macroArgument(spec, count[1]);
      if (!count || !body || prefix || !/^\s*\d+\s*$/.test(count[0])) return null;
      const times = Number(count[0]);
      const inner = depth < 8 ? read(body[0], depth + 1) : null;
      if (times > 64 || !inner) return null;
      for (let repeat = 0; repeat < times; repeat++) {
        separator(inner.separators[0]);
        inner.columns.forEach((column, index) => {
          columns.push({ ...column });
          separators.push(inner.separators[index + 1]);
        });
        if (columns.length > MAX_COLUMNS) return null;
      }
      position = body[1];
    } else if (/[a-zA-Z]/.test(character)) {
      let end = position + 1;
      const args: string[] = [];
      let count = ARGUMENTS[character] ?? 0;
      if (character === "S" || character === "s") end = bracketed(spec, end);
      else if (count === 0 && /[A-Z]/.test(character) && !"LCRX".includes(character)) {
        let after = end;
        while (spec[after] === " ") after++;
        if (spec[after] === "{") count = 1;
      }
      for (let index = 0; index < count; index++) {
        const group = braced(spec, end);
        if (!group) return null;
        args.push(group[0]);
        end = group[1];
      }
      columns.push(makeColumn(prefix + spec.slice(position, end), character, args, prefix));
      if (columns.length > MAX_COLUMNS) return null;
      separators.push("");
      prefix = "";
      position = end;
    } else return null;
  }
  return prefix ? null : { columns, separators };
}

/** The model of a column specification, or null when it is unreadable. */
export function parseColumns(spec: string): ColumnSpec | null {
  const reading = read(spec, 0);
  return reading && reading.columns.length > 0 ? reading : null;
}

export function writeColumns({ columns, separators }: ColumnSpec): string {
  return columns.reduce(
    (text, column, index) => text + column.raw + separators[index + 1],
    separators[0],
  );
}

const LETTERS: Record<Exclude<Alignment, "paragraph">, string> = {
  center: "c",
  right: "r",
  fill: "X",
  number: "S",
  left: "l",
};

/** A column of another alignment that keeps the column's own `>{…}` and `<{…}` material. */
export function changeColumn(column: Column, align: Alignment, width?: string | null): Column {
  if (align === "number" && column.align === "number") return column;
  const prefixes: string[] = [];
  let suffix = "";
  let position = 0;
  const raw = column.raw;
  while (raw[position] === ">") {
    const group = braced(raw, position + 1);
    if (!group) break;
    const kept = group[0]
      .replace(
        /\\(?:centering|raggedright|raggedleft|Centering|RaggedRight|RaggedLeft|arraybackslash)(?![a-zA-Z@])\s*/g,
        "",
      )
      .trim();
    if (kept) prefixes.push(`>{${kept}}`);
    position = group[1];
  }
  const after = raw.lastIndexOf("<{");
  if (after > position) suffix = raw.slice(after);
  const size = width?.trim() || column.width || "3cm";
  const letter = align === "paragraph" ? `p{${size}}` : LETTERS[align];
  const prefix = prefixes.join("");
  const built = parseColumns(prefix + letter + suffix)?.columns[0];
  return built ?? makeColumn(letter, letter[0], [size], "");
}

/** The letter that sets a `\multicolumn` like the column. */
export function columnLetter(column: Column): "c" | "r" | "l" {
  return column.text === "center" ? "c" : column.text === "right" ? "r" : "l";
}
