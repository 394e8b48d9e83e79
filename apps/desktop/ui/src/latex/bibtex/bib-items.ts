/**
 * A `.bib` text as the file editor shows it: every entry with its exact place and written values,
 * and every other stretch of text (abbreviations, comments, unreadable entries) kept as it is.
 * Unlike `readBibRecords`, this reader is strict: an entry it cannot read whole is one raw item.
 */
import { matchAt } from "../scan/characters";

export type Delimiter = "{" | '"' | "";

export interface ItemField {
  /** As written. */
  name: string;
  /** Inside its braces or quotes; a bare or joined value as written. */
  value: string;
  delimiter: Delimiter;
  /** The value exactly as the file has it, delimiters included; absent once edited. */
  raw?: string;
}

export interface EntryItem {
  kind: "entry";
  /** As written. */
  type: string;
  key: string;
  fields: ItemField[];
  /** From the "@" to just past the closing bracket. */
  from: number;
  to: number;
}

export interface RawItem {
  kind: "raw";
  text: string;
  /** An entry that can't be read. */
  broken: boolean;
  from: number;
  to: number;
}

export type BibItem = EntryItem | RawItem;

const HEAD = /@[ \t]*([A-Za-z][\w-]*)[ \t]*([{(])/y;
const KEY = /\s*([^\s,{}()"#=]*)\s*/y;
const NAME = /([^\s,={}"#()]+)\s*=\s*/y;
const BARE = /[^\s,#{}"()=]+/y;
const RAW_TYPES = new Set(["comment", "string", "preamble"]);

/** The label of a raw item. */
export function rawLabel(text: string): string {
  const type = /^@\s*([a-z]+)/i.exec(text)?.[1].toLowerCase();
  if (type === "string") return "Abbreviation";
  if (type === "preamble") return "Preamble";
  return "Comment";
}

function lineStart(text: string, position: number): number {
  return text.lastIndexOf("\n", position - 1) + 1;
}

function startsLine(text: string, position: number): boolean {
  return text.slice(lineStart(text, position), position).trim() === "";
}

/** Past the bracket that closes the one at `open`, or null when the entry can't be read. */
function closingBracket(text: string, open: number): number | null {
  const round = text[open] === "(";
  let depth = 0;
  for (let position = open + 1; position < text.length; position++) {
    const character = text[position];
    if (character === "{") depth++;
    else if (character === "}") {
      if (depth === 0) return round ? null : position + 1;
      depth--;
    } else if (depth === 0 && round && character === ")") return position + 1;
    else if (depth === 0 && character === "@" && startsLine(text, position)) return null;
  }
  return null;
}

/** Past the brace that closes the one at `open`; every brace counts, as in BibTeX. */
function closingBrace(text: string, open: number, end: number): number | null {
  let depth = 0;
  for (let position = open; position < end; position++) {
    if (text[position] === "{") depth++;
    else if (text[position] === "}" && --depth === 0) return position + 1;
  }
  return null;
}

function closingQuote(text: string, open: number, end: number): number | null {
  let depth = 0;
  for (let position = open + 1; position < end; position++) {
    const character = text[position];
    if (character === "{") depth++;
    else if (character === "}") depth--;
    else if (character === '"' && depth === 0) return position + 1;
  }
  return null;
}

interface ValuePart {
  from: number;
  to: number;
}

/** The end of one part of a value, or null. */
function partEnd(text: string, position: number, end: number): number | null {
  if (text[position] === "{") return closingBrace(text, position, end);
  if (text[position] === '"') return closingQuote(text, position, end);
  const bare = matchAt(BARE, text, position);
  return bare && position + bare[0].length <= end ? position + bare[0].length : null;
}

function skipWhite(text: string, position: number, end: number): number {
  while (position < end && /\s/.test(text[position])) position++;
  return position;
}

/** The parts of a value joined by "#", or null when there is none that reads. */
export function readValueParts(text: string, from: number, end: number): ValuePart[] | null {
  const parts: ValuePart[] = [];
  let position = from;
  for (;;) {
    const to = partEnd(text, position, end);
    if (to === null) return null;
    parts.push({ from: position, to });
    const next = skipWhite(text, to, end);
    if (text[next] !== "#") return parts;
    position = skipWhite(text, next + 1, end);
  }
}

function fieldOf(text: string, name: string, parts: ValuePart[]): ItemField {
  const raw = text.slice(parts[0].from, parts[parts.length - 1].to);
  const first = raw[0];
  if (parts.length === 1 && (first === "{" || first === '"')) {
    return { name, value: raw.slice(1, -1), delimiter: first, raw };
  }
  return { name, value: raw, delimiter: "", raw };
}

/** The fields of a body, or null when any of it doesn't read. */
function readFields(text: string, from: number, end: number): ItemField[] | null {
  const fields: ItemField[] = [];
  let position = from;
  for (;;) {
    position = skipWhite(text, position, end);
    if (position >= end) return fields;
    const name = matchAt(NAME, text, position);
    if (!name || position + name[0].length > end) return null;
    const parts = readValueParts(text, position + name[0].length, end);
    if (!parts) return null;
    fields.push(fieldOf(text, name[1], parts));
    position = skipWhite(text, parts[parts.length - 1].to, end);
    if (position >= end) return fields;
    if (text[position] !== ",") return null;
    position++;
  }
}

function readEntry(text: string, from: number, type: string, open: number, to: number) {
  const end = to - 1;
  const key = matchAt(KEY, text, open + 1);
  const afterKey = open + 1 + (key?.[0].length ?? 0);
  if (!key || afterKey > end || (afterKey < end && text[afterKey] !== ",")) return null;
  const fields = afterKey < end ? readFields(text, afterKey + 1, end) : [];
  if (!fields) return null;
  return { kind: "entry", type, key: key[1], fields, from, to } satisfies EntryItem;
}

/** Where a broken entry at `from` ends: before the next line that starts with "@". */
function brokenEnd(text: string, from: number): number {
  const next = /^[ \t]*@/gm;
  next.lastIndex = text.indexOf("\n", from) + 1 || text.length;
  const found = next.lastIndex < text.length ? next.exec(text) : null;
  return found ? found.index : text.length;
}

function pushGap(items: BibItem[], text: string, from: number, to: number): void {
  const gap = text.slice(from, to);
  const trimmed = gap.trim();
  if (!trimmed) return;
  const start = from + gap.indexOf(trimmed);
  items.push({
    kind: "raw",
    text: trimmed,
    broken: false,
    from: start,
    to: start + trimmed.length,
  });
}

/** The items of a `.bib` text in order. Never throws. */
export function readBibItems(text: string): BibItem[] {
  const items: BibItem[] = [];
  let gapFrom = 0;
  let position = 0;
  for (;;) {
    const at = text.indexOf("@", position);
    if (at < 0) break;
    position = at + 1;
    if (text.slice(lineStart(text, at), at).trimStart().startsWith("%")) continue;
    const head = matchAt(HEAD, text, at);
    if (!head) continue;
    const open = at + head[0].length - 1;
    const to = closingBracket(text, open);
    const item =
      to === null
        ? null
        : RAW_TYPES.has(head[1].toLowerCase())
          ? ({ kind: "raw", text: text.slice(at, to), broken: false, from: at, to } as const)
          : (readEntry(text, at, head[1], open, to) ?? {
              kind: "raw" as const,
              text: text.slice(at, to),
              broken: true,
              from: at,
              to,
            });
    pushGap(items, text, gapFrom, at);
    if (item) {
      items.push(item);
      position = item.to;
    } else {
      const end = at + text.slice(at, brokenEnd(text, at)).trimEnd().length;
      items.push({ kind: "raw", text: text.slice(at, end), broken: true, from: at, to: end });
      position = end;
    }
    gapFrom = position;
  }
  pushGap(items, text, gapFrom, text.length);
  return items;
}

/** The names that `@string` items define, in lower case. */
export function stringNames(items: readonly BibItem[]): Set<string> {
  const names = new Set<string>();
  for (const item of items) {
    if (item.kind !== "raw" || item.broken) continue;
    const definition = /^@\s*string\s*[{(]\s*([^\s=,{}"#()]+)\s*=/i.exec(item.text);
    if (definition) names.add(definition[1].toLowerCase());
  }
  return names;
}
