import { matchAt, nameSet, skipSpace } from "../scan/characters";
import { unbrace } from "../scan/groups";
import type { Range } from "../scan/ranges";
import { familyName, splitNames } from "./names";
import { cleanBibText, readValue } from "./values";

/** An entry as it reads. Absent texts are empty. */
export interface BibEntry {
  key: string;
  /** In lower case. */
  type: string;
  /** Cleaned, but a name that is one braced group keeps its braces so that it stays whole. */
  authors: string[];
  year: string;
  title: string;
  doi: string | null;
  eprint: string | null;
  /** The journal or book that it appeared in. */
  container: string;
  publisher: string;
  volume: string;
  pages: string;
}

export interface BibField {
  /** In lower case. */
  name: string;
  /** Without its braces or quotes; pieces joined by `#` are put together. */
  value: string;
  /** Where the value stands, with its braces or quotes. */
  range: Range;
}

/** An entry as it is written, from its `@` to the end of its last field. */
export interface BibRecord extends Range {
  type: string;
  key: string;
  keyFrom: number;
  fields: BibField[];
}

const NOT_ENTRIES = nameSet("comment string preamble");
const FIELD_HEAD = /[\s,]*([a-zA-Z][\w:.+-]*)\s*=\s*/y;

function readField(text: string, position: number): BibField | null {
  const head = matchAt(FIELD_HEAD, text, position);
  if (!head) return null;
  const from = position + head[0].length;
  let piece = readValue(text, from);
  let value = piece.text;
  for (let next = skipSpace(text, piece.to); text[next] === "#"; next = skipSpace(text, piece.to)) {
    piece = readValue(text, skipSpace(text, next + 1));
    value += piece.text;
  }
  return { name: head[1].toLowerCase(), value, range: { from, to: piece.to } };
}

/** The entries of a `.bib` text in order. A broken one yields the fields before the fault. */
export function* readBibRecords(text: string): Generator<BibRecord> {
  const heads = /(@\s*([a-zA-Z]+)\s*[{(]\s*)([^\s,{}]{1,300})\s*,/g;
  for (let head = heads.exec(text); head; head = heads.exec(text)) {
    const type = head[2].toLowerCase();
    if (NOT_ENTRIES.has(type)) continue;
    const fields: BibField[] = [];
    let to = heads.lastIndex;
    for (let field = readField(text, to); field; field = readField(text, to)) {
      fields.push(field);
      to = field.range.to;
    }
    heads.lastIndex = to;
    yield {
      type,
      key: head[3],
      keyFrom: head.index + head[1].length,
      fields,
      from: head.index,
      to,
    };
  }
}

function cleanName(name: string): string {
  return unbrace(name) === name ? cleanBibText(name) : `{${cleanBibText(name)}}`;
}

export function entryOf({ key, type, fields }: BibRecord): BibEntry {
  const values = new Map(fields.map((field) => [field.name, field.value]));
  const written = (...names: string[]): string => {
    for (const name of names) {
      const value = values.get(name)?.trim();
      if (value) return value;
    }
    return "";
  };
  const cleaned = (...names: string[]) => cleanBibText(written(...names));
  return {
    key,
    type,
    authors: splitNames(written("author", "editor")).map(cleanName),
    year: cleaned("year") || cleaned("date").slice(0, 4),
    title: cleaned("title"),
    doi: cleaned("doi").toLowerCase() || null,
    eprint: cleaned("eprint").toLowerCase() || null,
    container: cleaned("journal", "journaltitle", "booktitle"),
    publisher: cleaned("publisher", "school", "institution", "organization"),
    volume: cleaned("volume"),
    pages: cleaned("pages").replace(/-+/g, "-"),
  };
}

/** The entries by key, in file order. Of two with one key the later holds. */
export function readBibEntries(text: string): Map<string, BibEntry> {
  return new Map(Array.from(readBibRecords(text), (record) => [record.key, entryOf(record)]));
}

/** One or two family names, or the first and "et al."; the title or key without authors. */
export function shortAuthors(
  { authors, title, key }: Pick<BibEntry, "authors" | "title" | "key">,
  conjunction = "and",
): string {
  if (authors.length === 0) return title || key;
  if (authors.length > 2 || authors[1] === "others") return `${familyName(authors[0])} et al.`;
  return authors.map(familyName).join(` ${conjunction} `);
}

/** Such as "Vedir 1984", "Vedir and Berg 1990" or "Vedir et al. 2020". */
export function shortCitation(entry: BibEntry): string {
  return `${shortAuthors(entry)} ${entry.year}`.trimEnd();
}
