/**
 * A LaTeX table read into rows, cells and what stands between the rows, and written back with
 * aligned columns. A table that is not changed is written back as it was read, byte for byte.
 */
import { trimText } from "../scan/characters";
import { findClose, macroArgument } from "../scan/groups";
import { parseColumns, writeColumns, type ColumnSpec } from "./columns";

export const TABLE_ENVIRONMENTS = ["tabular", "tabular*", "tabularx", "tabulary", "longtable"];

export interface Multirow {
  /** The `[…]` before the row count, or "". */
  vpos: string;
  /** What stands between the row count and the content: the width or `*` and any `[…]`. */
  options: string;
}

export interface Cell {
  content: string;
  colspan: number;
  rowspan: number;
  columnSpec: string | null;
  multirow: Multirow | null;
  /** Per row below that the cell covers, what that row holds there: "" or `\multicolumn{N}{…}{}`. */
  placeholders: string[];
  /** The cell as written, until it is changed. */
  raw: string | null;
  /** A position that its row leaves out at its end. */
  absent: boolean;
}

export interface Row {
  /** Null where a merged cell covers the position. */
  cells: (Cell | null)[];
  prefix: string;
  end: string;
  comment: string;
}

export type RuleName = "toprule" | "midrule" | "bottomrule" | "cmidrule" | "hline" | "cline";

interface Placed {
  /** On the same line as what precedes it. */
  inline: boolean;
  /** The white space before it. */
  space: string;
}

export interface RuleItem extends Placed {
  kind: "rule";
  name: RuleName;
  option: string;
  trim: string;
  from: number;
  to: number;
  raw: string | null;
}

export interface RawItem extends Placed {
  kind: "raw";
  text: string;
}

export interface CommentItem extends Placed {
  kind: "comment";
  text: string;
}

export interface BlankItem {
  kind: "blank";
}

export type GapItem = RuleItem | RawItem | CommentItem | BlankItem;

export interface Table {
  source: string;
  env: string;
  head: string;
  specRaw: string;
  spec: ColumnSpec;
  specDirty: boolean;
  rows: Row[];
  /** One more than the rows: before the first row, between rows and after the last. */
  gaps: GapItem[][];
  foot: string;
  footIndent: string;
  bodyIndent: string;
  /** Why the grid can't edit the table, or null. */
  readOnly: string | null;
  /**
   * Of a table the grid can't edit, the source from what it refused to the end of the body: the
   * rows before are shown as cells, this as its text. Empty when everything was read.
   */
  unread: string;
  dirty: boolean;
}

export const REFUSALS = {
  verb: "This table uses \\verb, which the grid can't edit safely.",
  end: "This table has an unmatched \\end.",
  brace: "This table has an unmatched closing brace.",
  comment: "This table has comments inside a row.",
  blank: "This table has a blank line inside a row.",
  unbalanced: "This table has unbalanced braces.",
  multicolumn: "This table has a \\multicolumn the grid can't read.",
  multirow: "This table has a \\multirow the grid can't read.",
  format: "The grid doesn't understand this column format.",
  partial: "A partial rule in this table reaches past its columns.",
};

const RULES = new Set<string>(["toprule", "midrule", "bottomrule", "cmidrule", "hline", "cline"]);
/** Row-level commands other than the rules, with their arguments (o `[…]`, m `{…}`, p `(…)`). */
const ROW_COMMANDS: Record<string, string> = {
  addlinespace: "o",
  specialrule: "mmm",
  morecmidrules: "",
  endhead: "",
  endfirsthead: "",
  endfoot: "",
  endlastfoot: "",
  noalign: "m",
  hhline: "m",
  Xhline: "m",
  Xcline: "mm",
  arrayrulecolor: "om",
  nopagebreak: "o",
  pagebreak: "o",
  newpage: "",
  hdashline: "o",
  cdashline: "m",
  rowcolors: "ommm",
  hiderowcolors: "",
  showrowcolors: "",
  cmidrulewidth: "",
  belowrulesep: "",
};
/** Every command that stands between rows and prints no text, with its arguments. */
export const BETWEEN_ROWS: Readonly<Record<string, string>> = {
  toprule: "o",
  midrule: "o",
  bottomrule: "o",
  cmidrule: "opm",
  hline: "",
  cline: "m",
  ...ROW_COMMANDS,
};
const ROW_PREFIXES: Record<string, string> = {
  rowcolor: "om",
  rowstyle: "m",
  hiderowcolors: "",
  showrowcolors: "",
};

export function emptyCell(): Cell {
  return {
    content: "",
    colspan: 1,
    rowspan: 1,
    columnSpec: null,
    multirow: null,
    placeholders: [],
    raw: null,
    absent: false,
  };
}

/** The end of the arguments of `pattern` (o, m, p) from `position`, or -1 when a braced one is missing. */
function skipArguments(text: string, position: number, pattern: string): number {
  for (const kind of pattern) {
    let at = position;
    while (text[at] === " " || text[at] === "\t") at++;
    const open = kind === "m" ? "{" : kind === "o" ? "[" : "(";
    if (text[at] !== open) {
      if (kind === "m") return -1;
      continue;
    }
    const close =
      kind === "m"
        ? findClose(text, at, "}", { acrossParagraphs: true })
        : text.indexOf(kind === "o" ? "]" : ")", at);
    if (close < 0) return -1;
    position = close + 1;
  }
  return position;
}

function commandAt(text: string, position: number): string | null {
  const found = /\\([a-zA-Z@]+)/y;
  found.lastIndex = position;
  const match = found.exec(text);
  return match ? match[1] : null;
}

function collapseBreaks(text: string): string {
  return trimText(text.replace(/[ \t]*\r?\n[ \t]*/g, " "));
}

const POSITIVE = /^[1-9]\d*$/;

/** Reads `{N}{SPEC}{CONTENT}` and the like: the braced groups from `position`, and where they end. */
function groups(text: string, position: number, count: number): [string[], number] | null {
  const found: string[] = [];
  for (let index = 0; index < count; index++) {
    while (text[position] === " ") position++;
    if (text[position] !== "{") return null;
    const close = findClose(text, position, "}", { acrossParagraphs: true });
    if (close < 0) return null;
    found.push(text.slice(position + 1, close));
    position = close + 1;
  }
  return [found, position];
}

/** A cell from its text as written, or the refusal it causes. */
function readCell(raw: string): Cell | string {
  const cell = emptyCell();
  cell.raw = raw;
  let content = collapseBreaks(raw);
  if (commandAt(content, 0) === "multicolumn") {
    // TeX takes an argument of one character without braces, as in `\multicolumn2c{…}`.
    const count = macroArgument(content, "\\multicolumn".length);
    const spec = count && macroArgument(content, count[1]);
    const body = spec && macroArgument(content, spec[1]);
    if (!body || body[1] !== content.length || !POSITIVE.test(count[0].trim())) {
      return REFUSALS.multicolumn;
    }
    cell.colspan = Number(count[0].trim());
    cell.columnSpec = spec[0];
    content = trimText(body[0]);
  }
  if (commandAt(content, 0) === "multirow") {
    const vposFrom = "\\multirow".length;
    const vposEnd = skipArguments(content, vposFrom, "o");
    const vpos = content.slice(vposFrom, vposEnd).trim();
    // As for `\multicolumn`, one character needs no braces: `\multirow2*{…}`.
    const count = macroArgument(content, vposEnd);
    const widthFrom = count && skipArguments(content, count[1], "o");
    const width = widthFrom !== null && widthFrom >= 0 ? macroArgument(content, widthFrom) : null;
    const optionsEnd = width && skipArguments(content, width[1], "o");
    const body = optionsEnd !== null && optionsEnd >= 0 ? macroArgument(content, optionsEnd) : null;
    if (!count || !POSITIVE.test(count[0].trim()) || !body || body[1] !== content.length) {
      return REFUSALS.multirow;
    }
    cell.rowspan = Number(count[0].trim());
    cell.multirow = { vpos, options: content.slice(count[1], optionsEnd!) };
    content = trimText(body[0]);
  }
  cell.content = content;
  return cell;
}

interface RawRow {
  cells: Cell[];
  prefix: string;
  end: string;
  comment: string;
}

interface RowReading {
  cells: string[];
  end: string;
  to: number;
}

/** Splits a row from `position` into cell texts up to its row end, or gives the refusal. */
function readRow(text: string, position: number): RowReading | string {
  const cells: string[] = [];
  let start = position;
  let depth = 0;
  const environments: string[] = [];
  for (let at = position; at < text.length; at++) {
    const character = text[at];
    if (character === "\\") {
      const name = commandAt(text, at);
      if (name === "verb") return REFUSALS.verb;
      if (name === "begin" || name === "end") {
        const argument = groups(text, at + name.length + 1, 1);
        if (argument && name === "begin") environments.push(argument[0][0]);
        else if (argument) {
          if (environments.at(-1) !== argument[0][0]) return REFUSALS.end;
          environments.pop();
        }
        if (argument) at = argument[1] - 1;
        continue;
      }
      const isEnd = name === "tabularnewline" || text[at + 1] === "\\";
      if (isEnd && depth === 0 && environments.length === 0) {
        cells.push(text.slice(start, at));
        let after = at + (name ? name.length + 1 : 2);
        if (text[after] === "*") after++;
        let bracket = after;
        while (text[bracket] === " ") bracket++;
        if (text[bracket] === "[") {
          const close = text.indexOf("]", bracket);
          if (close > 0) after = close + 1;
        }
        return { cells, end: text.slice(at, after), to: after };
      }
      at += name ? name.length : 1;
    } else if (character === "{") depth++;
    else if (character === "}") {
      if (depth === 0) return REFUSALS.brace;
      depth--;
    } else if (character === "%") return REFUSALS.comment;
    else if (character === "\n" && /^\n[ \t]*\r?\n/.test(text.slice(at, at + 200))) {
      const rest = text.slice(at).trim();
      if (rest !== "") return REFUSALS.blank;
    } else if (character === "&" && depth === 0 && environments.length === 0) {
      cells.push(text.slice(start, at));
      start = at + 1;
    }
  }
  if (depth !== 0 || environments.length > 0) return REFUSALS.unbalanced;
  cells.push(text.slice(start));
  return { cells, end: "", to: text.length };
}

function indentationOf(text: string, position: number): string {
  const start = text.lastIndexOf("\n", position - 1) + 1;
  return /^[ \t]*/.exec(text.slice(start))![0];
}

function startsItsLine(text: string, position: number): boolean {
  const start = text.lastIndexOf("\n", position - 1) + 1;
  return /^[ \t]*$/.test(text.slice(start, position));
}

interface Opening {
  env: string;
  head: string;
  specRaw: string;
  bodyFrom: number;
}

function readOpening(text: string): Opening | null {
  const begin = /^[ \t]*\\begin\s*\{([a-z]+\*?)\}/.exec(text);
  if (!begin || !TABLE_ENVIRONMENTS.includes(begin[1])) return null;
  const env = begin[1];
  let position = begin[0].length;
  const blanks = () => {
    while (/\s/.test(text[position] ?? "")) position++;
  };
  if (env !== "tabular" && env !== "longtable") {
    blanks();
    const width = groups(text, position, 1);
    if (!width) return null;
    position = width[1];
  }
  blanks();
  if (text[position] === "[") {
    const close = text.indexOf("]", position);
    if (close < 0) return null;
    position = close + 1;
    blanks();
  }
  if (text[position] !== "{") return null;
  const close = findClose(text, position, "}", { acrossParagraphs: true });
  if (close < 0) return null;
  return {
    env,
    head: text.slice(0, position + 1),
    specRaw: text.slice(position + 1, close),
    bodyFrom: close + 1,
  };
}

/** Where the `\end{ENV}` that closes the table starts, counting nested ones and skipping comments. */
function findEnd(text: string, from: number, env: string): number {
  const pattern = /%[^\n]*|\\(begin|end)\s*\{([^}]*)\}/g;
  pattern.lastIndex = from;
  let depth = 0;
  for (let match = pattern.exec(text); match; match = pattern.exec(text)) {
    if (match[0][0] === "%" || match[2] !== env) continue;
    if (text[match.index - 1] === "\\") continue;
    if (match[1] === "begin") depth++;
    else if (depth-- === 0) return match.index;
  }
  return -1;
}

/** Reads the rows and gaps of the body `text[from, to)`. */
function readBody(table: Table, text: string, from: number, to: number): void {
  const body = text.slice(0, to);
  let position = from;
  let breaks = 0;
  let refused: string | null = null;
  let unreadFrom: number | null = null;
  let firstRowIndent: string | null = null;
  let firstItemIndent: string | null = null;
  let laterRowIndent: string | null = null;
  const rawRows: (RawRow & { from: number })[] = [];
  const gap = () => table.gaps[table.gaps.length - 1];
  const place = (start: number): Placed => {
    const space = body.slice(skipBack(body, start, from), start);
    return { inline: !space.includes("\n"), space };
  };
  const noteItem = (start: number) => {
    if (firstItemIndent === null && startsItsLine(body, start)) {
      firstItemIndent = indentationOf(body, start);
    }
  };
  while (position < to && refused === null) {
    while (position < to && /\s/.test(body[position])) {
      if (body[position] === "\n") {
        if (breaks++ > 0) gap().push({ kind: "blank" });
      }
      position++;
    }
    if (position >= to) break;
    const { inline, space } = place(position);
    breaks = 0;
    const character = body[position];
    if (character === "%") {
      const end = body.indexOf("\n", position);
      const stop = end < 0 || end > to ? to : end;
      const comment = body.slice(position, stop);
      const row = rawRows[rawRows.length - 1];
      if (row && inline && gap().length === 0 && row.comment === "") {
        row.comment = comment;
      } else {
        noteItem(position);
        gap().push({ kind: "comment", text: comment, inline, space });
      }
      position = stop;
      continue;
    }
    const name = character === "\\" ? commandAt(body, position) : null;
    if (name && RULES.has(name)) {
      const start = position;
      let at = position + name.length + 1;
      let option = "";
      let trim = "";
      let rangeText: string | null = null;
      let readable = true;
      if (name !== "hline" && name !== "cline") {
        const optionEnd = skipArguments(body, at, "o");
        option = body.slice(at, optionEnd).trim();
        at = optionEnd;
      }
      if (name === "cmidrule") {
        const trimEnd = skipArguments(body, at, "p");
        trim = body.slice(at, trimEnd).trim();
        at = trimEnd;
      }
      if (name === "cline" || name === "cmidrule") {
        const range = groups(body, at, 1);
        if (range) {
          rangeText = range[0][0].trim();
          at = range[1];
        } else readable = false;
      }
      const rule: RuleItem = {
        kind: "rule",
        name: name as RuleName,
        option,
        trim,
        from: 0,
        to: 0,
        raw: body.slice(start, at),
        inline,
        space,
      };
      if (rangeText !== null) {
        const range = /^(\d+)(?:-(\d+))?$/.exec(rangeText);
        if (range) {
          rule.from = Number(range[1]);
          rule.to = Number(range[2] ?? range[1]);
          const columns = table.spec.columns.length;
          if (rule.from < 1 || rule.to > columns || rule.from > rule.to) {
            refused ??= REFUSALS.partial;
          }
        } else readable = false;
      }
      noteItem(start);
      gap().push(readable ? rule : { kind: "raw", text: body.slice(start, at), inline, space });
      position = at;
      continue;
    }
    if (name && name in ROW_COMMANDS) {
      const end = skipArguments(body, position + name.length + 1, ROW_COMMANDS[name]);
      const stop = end < 0 ? position + name.length + 1 : end;
      noteItem(position);
      gap().push({ kind: "raw", text: body.slice(position, stop), inline, space });
      position = stop;
      continue;
    }
    // A row: its prefix commands, then its cells.
    const rowStart = position;
    const prefixes: string[] = [];
    for (let command = commandAt(body, position); command && command in ROW_PREFIXES;) {
      const end = skipArguments(body, position + command.length + 1, ROW_PREFIXES[command]);
      if (end < 0) break;
      prefixes.push(body.slice(position, end));
      position = end;
      while (position < to && /[ \t\n]/.test(body[position])) position++;
      command = commandAt(body, position);
    }
    const reading = readRow(body, position);
    if (typeof reading === "string") {
      refused = reading;
      unreadFrom = rowStart;
      break;
    }
    const single = reading.cells.length === 1 ? reading.cells[0].trim() : "";
    if (prefixes.length === 0 && /^\\(caption|label)(?![a-zA-Z@])/.test(single)) {
      noteItem(rowStart);
      gap().push({ kind: "raw", text: body.slice(rowStart, reading.to).trim(), inline, space });
      position = reading.to;
      continue;
    }
    const cells: Cell[] = [];
    for (const raw of reading.cells) {
      const cell = readCell(trimText(raw));
      if (typeof cell === "string") {
        refused = cell;
        break;
      }
      cells.push(cell);
    }
    if (refused) {
      unreadFrom = rowStart;
      break;
    }
    // An empty first cell is written as blanks, which would read as a deeper indentation.
    const leadsWithText = prefixes.length > 0 || reading.cells[0].trim() !== "";
    if (leadsWithText && startsItsLine(body, rowStart)) {
      if (rawRows.length === 0) firstRowIndent = indentationOf(body, rowStart);
      else laterRowIndent ??= indentationOf(body, rowStart);
    }
    rawRows.push({
      cells,
      prefix: prefixes.join(" "),
      end: reading.end,
      comment: "",
      from: rowStart,
    });
    table.gaps.push([]);
    position = reading.to;
  }
  const gridRefusal = buildGrid(table, rawRows);
  // The rows read before a refusal are still shown, and from the refused one on their text.
  if (refused !== null) unreadFrom ??= position;
  else if (gridRefusal !== null) unreadFrom = rawRows[table.rows.length]?.from ?? null;
  if (unreadFrom !== null) {
    // From the start of its line, so that the source keeps its indentation.
    const start = startsItsLine(body, unreadFrom)
      ? body.lastIndexOf("\n", unreadFrom - 1) + 1
      : unreadFrom;
    table.unread = unreadText(body.slice(start, to));
    // What stands between the unread rows is in their text.
    table.gaps.length = Math.min(table.gaps.length, table.rows.length + 1);
  }
  table.readOnly = refused ?? gridRefusal;
  const tableIndent = indentationOf(text, 0);
  table.bodyIndent =
    firstRowIndent ??
    firstItemIndent ??
    laterRowIndent ??
    tableIndent + (tableIndent.includes("\t") ? "\t" : "  ");
  while (table.gaps.length < table.rows.length + 1) table.gaps.push([]);
}

/** Source lines as a locked table shows them: without the blank lines around them. */
function unreadText(text: string): string {
  return text.replace(/^(?:[ \t]*\r?\n)+/, "").trimEnd();
}

function skipBack(text: string, position: number, floor: number): number {
  while (position > floor && /\s/.test(text[position - 1])) position--;
  return position;
}

function buildGrid(table: Table, rawRows: readonly RawRow[]): string | null {
  const width = table.spec.columns.length;
  /** For each covered position below, the cell that covers it and its top-left position. */
  const covered = new Map<string, { cell: Cell; row: number; column: number }>();
  const key = (row: number, column: number) => `${row},${column}`;
  for (const [index, raw] of rawRows.entries()) {
    const number = index + 1;
    const cells: (Cell | null)[] = Array.from({ length: width }, () => null);
    const filled = new Array<boolean>(width).fill(false);
    let column = 0;
    for (const [position, cell] of raw.cells.entries()) {
      const isLast = position === raw.cells.length - 1;
      if (column >= width) {
        if (isLast && cell.content === "" && cell.colspan === 1 && !cell.multirow) break;
        return `Row ${number} has more cells than the table has columns.`;
      }
      const cover = covered.get(key(index, column));
      if (cover) {
        const remaining = cover.column + cover.cell.colspan - column;
        if (cell.content !== "" || cell.colspan > remaining || cell.multirow) {
          return `Merged cells in row ${number} overlap other content.`;
        }
        if (column === cover.column)
          cover.cell.placeholders[index - cover.row - 1] = cell.raw ?? "";
        for (let step = 0; step < cell.colspan; step++) filled[column + step] = true;
        column += cell.colspan;
        continue;
      }
      if (column + cell.colspan > width) {
        return `A merged cell in row ${number} runs past the last column.`;
      }
      if (index + cell.rowspan > rawRows.length) {
        return `A merged cell in row ${number} runs past the last row.`;
      }
      for (let step = 1; step < cell.colspan; step++) {
        if (covered.has(key(index, column + step))) {
          return `Merged cells in row ${number} overlap each other.`;
        }
      }
      for (let below = 1; below < cell.rowspan; below++) {
        for (let step = 0; step < cell.colspan; step++) {
          if (covered.has(key(index + below, column + step))) {
            return `Merged cells in row ${number} overlap each other.`;
          }
          covered.set(key(index + below, column + step), { cell, row: index, column });
        }
        cell.placeholders.push("");
      }
      cells[column] = cell;
      for (let step = 0; step < cell.colspan; step++) filled[column + step] = true;
      column += cell.colspan;
    }
    for (let at = 0; at < width; at++) {
      if (filled[at] || covered.has(key(index, at))) continue;
      const absent = emptyCell();
      absent.absent = true;
      cells[at] = absent;
    }
    table.rows.push({ cells, prefix: raw.prefix, end: raw.end, comment: raw.comment });
  }
  return null;
}

/** The table that `text` starts with (after blanks), or null when it is none. */
export function readTable(text: string): Table | null {
  const opening = readOpening(text);
  if (!opening) return null;
  const endAt = findEnd(text, opening.bodyFrom, opening.env);
  if (endAt < 0) return null;
  const endLine = text.lastIndexOf("\n", endAt - 1) + 1;
  const alone = endLine >= opening.bodyFrom && /^[ \t]*$/.test(text.slice(endLine, endAt));
  const bodyTo = alone ? endLine : endAt;
  const spec = parseColumns(opening.specRaw);
  const table: Table = {
    source: text,
    env: opening.env,
    head: opening.head,
    specRaw: opening.specRaw,
    spec: spec ?? { columns: [], separators: [""] },
    specDirty: false,
    rows: [],
    gaps: [[]],
    foot: text.slice(endAt),
    footIndent: alone ? text.slice(endLine, endAt) : indentationOf(text, 0),
    bodyIndent: "",
    readOnly: null,
    unread: "",
    dirty: false,
  };
  if (!spec) {
    table.readOnly = REFUSALS.format;
    table.unread = unreadText(text.slice(opening.bodyFrom, Math.max(bodyTo, opening.bodyFrom)));
    table.bodyIndent = indentationOf(text, 0) + "  ";
    return table;
  }
  readBody(table, text, opening.bodyFrom, Math.max(bodyTo, opening.bodyFrom));
  return table;
}

/** Columns of wide characters take two places, combining marks none. */
export function displayWidth(text: string): number {
  let width = 0;
  for (const character of text) {
    const code = character.codePointAt(0)!;
    if (code >= 0x300 && code <= 0x36f) continue;
    const wide =
      (code >= 0x1100 && code <= 0x115f) ||
      (code >= 0x2e80 && code <= 0xa4cf) ||
      (code >= 0xac00 && code <= 0xd7a3) ||
      (code >= 0xf900 && code <= 0xfaff) ||
      (code >= 0xff00 && code <= 0xff60) ||
      (code >= 0x1f300 && code <= 0x1f64f);
    width += wide ? 2 : 1;
  }
  return width;
}

/** The text of a cell as it is written. */
export function cellText(cell: Cell): string {
  if (cell.raw !== null && !cell.raw.includes("\n")) return cell.raw;
  let text = cell.content;
  if (cell.multirow) {
    const { vpos, options } = cell.multirow;
    text = `\\multirow${vpos}{${cell.rowspan}}${options}{${text}}`;
  }
  if (cell.columnSpec !== null)
    text = `\\multicolumn{${cell.colspan}}{${cell.columnSpec}}{${text}}`;
  return text;
}

export interface WrittenCell {
  text: string;
  column: number;
  span: number;
}

/** The cell owning each position of the grid, by its top-left position. */
export function cellOwner(
  table: Table,
  row: number,
  column: number,
): { row: number; column: number } | null {
  for (let top = row; top >= 0; top--) {
    const cells = table.rows[top]?.cells;
    if (!cells) return null;
    for (let left = column; left >= 0; left--) {
      const cell = cells[left];
      if (cell && top + cell.rowspan > row && left + cell.colspan > column) {
        return { row: top, column: left };
      }
      if (cell && top === row) break;
    }
  }
  return null;
}

/** The cells of a row as they are written; covered positions write the covering cell's placeholder. */
export function rowCells(table: Table, index: number): WrittenCell[] {
  const row = table.rows[index];
  const written: WrittenCell[] = [];
  let lastPresent = -1;
  for (let column = 0; column < row.cells.length;) {
    const cell = row.cells[column];
    if (cell) {
      written.push({ text: cellText(cell), column, span: cell.colspan });
      if (!cell.absent) lastPresent = written.length;
      column += cell.colspan;
      continue;
    }
    const owner = cellOwner(table, index, column);
    const covering = owner && table.rows[owner.row].cells[owner.column];
    if (!owner || !covering || owner.row === index) {
      column++;
      continue;
    }
    const placeholder = covering.placeholders[index - owner.row - 1] ?? "";
    if (placeholder.startsWith("\\multicolumn") && column === owner.column) {
      written.push({ text: placeholder, column, span: covering.colspan });
      column += covering.colspan;
    } else {
      written.push({ text: column === owner.column ? placeholder : "", column, span: 1 });
      column++;
    }
    lastPresent = written.length;
  }
  return written.slice(0, lastPresent);
}

function columnWidths(table: Table, rows: WrittenCell[][]): number[] {
  const widths = table.spec.columns.map(() => 0);
  const wide: WrittenCell[] = [];
  for (const cells of rows) {
    for (const cell of cells) {
      if (cell.span === 1)
        widths[cell.column] = Math.max(widths[cell.column], displayWidth(cell.text));
      else wide.push(cell);
    }
  }
  wide.sort((a, b) => a.span - b.span);
  for (const cell of wide) {
    const columns = widths.slice(cell.column, cell.column + cell.span);
    const room = columns.reduce((sum, width) => sum + width, 0) + 3 * (cell.span - 1);
    const missing = displayWidth(cell.text) - room;
    if (missing <= 0) continue;
    const share = Math.floor(missing / cell.span);
    const rest = missing - share * cell.span;
    for (let step = 0; step < cell.span; step++) {
      widths[cell.column + step] += share + (step >= cell.span - rest ? 1 : 0);
    }
  }
  return widths;
}

function itemText(item: Exclude<GapItem, BlankItem>): string {
  if (item.kind !== "rule") return item.text;
  if (item.raw !== null) return item.raw;
  if (item.name === "cline") return `\\cline{${item.from}-${item.to}}`;
  if (item.name === "cmidrule")
    return `\\cmidrule${item.option}${item.trim}{${item.from}-${item.to}}`;
  if (item.name === "hline") return "\\hline";
  return `\\${item.name}${item.option}`;
}

/** The table as LaTeX: its source when unchanged, else written from the model with aligned columns. */
export function writeTable(table: Table): string {
  if (!table.dirty) return table.source;
  const lines: string[] = [];
  const spec = table.specDirty ? writeColumns(table.spec) : table.specRaw;
  lines.push(`${table.head}${spec}}`);
  const written = table.rows.map((_, index) => {
    const cells = rowCells(table, index);
    // TeX would read a leading [ or * as part of the row end before it.
    if (cells[0] && /^[[*]/.test(cells[0].text))
      cells[0] = { ...cells[0], text: `{}${cells[0].text}` };
    return cells;
  });
  const widths = columnWidths(table, written);
  const indent = table.bodyIndent;
  const writeGap = (gap: GapItem[], index: number) => {
    gap.forEach((item, position) => {
      if (item.kind === "blank") {
        lines.push("");
        return;
      }
      const before = gap[position - 1];
      const joins =
        item.inline &&
        ((before && before.kind !== "blank" && before.kind !== "comment") ||
          (index === 0 && position === 0 && item.kind === "comment"));
      if (joins && lines.length > 0) {
        const space = index === 0 && position === 0 ? " " : item.space || " ";
        lines[lines.length - 1] += space + itemText(item);
      } else lines.push(indent + itemText(item));
    });
  };
  table.rows.forEach((row, index) => {
    writeGap(table.gaps[index] ?? [], index);
    if (row.prefix) lines.push(indent + row.prefix);
    const cells = written[index].map(({ text, column, span }) => {
      let width = 3 * (span - 1);
      for (let step = 0; step < span; step++) width += widths[column + step];
      return text + " ".repeat(Math.max(0, width - displayWidth(text)));
    });
    let line = cells.join(" & ");
    line = row.end ? `${line} ${row.end}` : line.trimEnd();
    if (row.comment) line += ` ${row.comment}`;
    lines.push(indent + line);
  });
  writeGap(table.gaps[table.rows.length] ?? [], table.rows.length);
  lines.push(table.footIndent + table.foot);
  return lines.join("\n");
}

export type RuleStyle = "booktabs" | "lines" | "none";

function rules(table: Table): RuleItem[] {
  return table.gaps.flat().filter((item): item is RuleItem => item.kind === "rule");
}

export function ruleStyle(table: Table): RuleStyle {
  const all = rules(table);
  if (all.some(({ name }) => name !== "hline" && name !== "cline")) return "booktabs";
  return all.length > 0 ? "lines" : "none";
}

const FULL_RULES = new Set(["toprule", "midrule", "bottomrule", "hline"]);

export function headerRule(table: Table): boolean {
  if (table.rows.length < 2) return false;
  return (table.gaps[1] ?? []).some((item) => item.kind === "rule" && FULL_RULES.has(item.name));
}

export function neededPackages(table: Table): string[] {
  const needed: string[] = [];
  if (ruleStyle(table) === "booktabs") needed.push("booktabs");
  if (table.rows.some((row) => row.cells.some((cell) => cell?.multirow))) needed.push("multirow");
  return needed;
}

export interface DrawnRule {
  weight: "heavy" | "light";
  /** 0-based columns, inclusive. */
  from: number;
  to: number;
  trimLeft: boolean;
  trimRight: boolean;
  double: boolean;
}

/** Per gap, the rules to draw. In a longtable the rules of the repeated foot go under the last row. */
export function drawnRules(table: Table): DrawnRule[][] {
  const width = table.spec.columns.length;
  const drawn: DrawnRule[][] = table.gaps.map(() => []);
  const last = table.gaps.length - 1;
  let footRules: { gap: number; rule: DrawnRule }[] | null = null as typeof footRules;
  table.gaps.forEach((gap, index) => {
    let previous: { rule: DrawnRule; item: RuleItem } | null = null;
    for (const item of gap) {
      if (item.kind === "raw" && table.env === "longtable") {
        if (/^\\end(first)?head/.test(item.text)) footRules = [];
        else if (/^\\end(last)?foot/.test(item.text) && footRules) {
          for (const { gap: from, rule } of footRules) {
            drawn[from].splice(drawn[from].indexOf(rule), 1);
            drawn[last].push(rule);
          }
          footRules = null;
        }
      }
      if (item.kind === "blank") continue;
      if (item.kind !== "rule") {
        previous = null;
        continue;
      }
      const partial = item.name === "cline" || item.name === "cmidrule";
      const rule: DrawnRule = {
        weight: item.name === "toprule" || item.name === "bottomrule" ? "heavy" : "light",
        from: partial ? item.from - 1 : 0,
        to: partial ? item.to - 1 : width - 1,
        trimLeft: item.name === "cmidrule" && item.trim.includes("l"),
        trimRight: item.name === "cmidrule" && item.trim.includes("r"),
        double: false,
      };
      if (
        previous &&
        previous.item.name === "hline" &&
        item.name === "hline" &&
        previous.rule.from === rule.from &&
        previous.rule.to === rule.to
      ) {
        previous.rule.double = true;
        previous = null;
        continue;
      }
      drawn[index].push(rule);
      footRules?.push({ gap: index, rule });
      previous = { rule, item };
    }
  });
  return drawn;
}
