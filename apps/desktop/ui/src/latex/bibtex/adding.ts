import { nameSet } from "../scan/characters";
import { entryOf, readBibRecords, type BibEntry, type BibRecord } from "./entries";
import { familyName } from "./names";

const MINOR_WORDS = nameSet(
  "a an the on of in for and to with from towards toward via at by is are",
);

/** The lower-case ASCII letters and digits of a word, its accents dropped. */
export function keyWord(word: string): string {
  return word
    .normalize("NFKD")
    .replace(/\\[a-zA-Z]+|[^a-zA-Z0-9]/g, "")
    .toLowerCase();
}

/** A key such as `vedir1984texbook` that is not in `taken`. */
export function makeCitationKey(
  { authors, year, title }: Pick<BibEntry, "authors" | "year" | "title">,
  taken: ReadonlySet<string>,
): string {
  const author = keyWord(familyName(authors[0] ?? "")) || "anon";
  const subject = title
    .split(/\s+/)
    .map(keyWord)
    .find((word) => word.length > 2 && !MINOR_WORDS.has(word));
  const base = author + keyWord(year) + (subject ?? "");
  const suffix = ["", ..."abcdefghijklmnopqrstuvwxyz"].find((letter) => !taken.has(base + letter));
  if (suffix !== undefined) return base + suffix;
  let number = 2;
  while (taken.has(base + number)) number++;
  return base + number;
}

/** One field a line. A text that is laid out already, or holds more than the entry, is only rekeyed. */
function rewrite(text: string, record: BibRecord, key: string): string {
  const onlyTheEntry = record.from === 0 && /^[\s,]*[})]?$/.test(text.slice(record.to));
  if (text.includes("\n  ") || !onlyTheEntry) {
    return text.slice(0, record.keyFrom) + key + text.slice(record.keyFrom + record.key.length);
  }
  const fields = record.fields.map(
    ({ name, range }) => `  ${name} = ${text.slice(range.from, range.to)},\n`,
  );
  return `@${record.type}{${key},\n${fields.join("")}}`;
}

export interface PreparedEntry {
  key: string;
  text: string;
  entry: BibEntry;
}

/** Tidies the first entry of `entryText` and gives it a key that is free in the file `bib`. */
export function prepareEntry(entryText: string, bib: string): PreparedEntry | null {
  const text = entryText.trim();
  const [record] = readBibRecords(text);
  if (!record) return null;
  const entry = entryOf(record);
  const key = makeCitationKey(
    entry,
    new Set(Array.from(readBibRecords(bib), (other) => other.key)),
  );
  return { key, text: rewrite(text, record, key), entry: { ...entry, key } };
}

/** The `.bib` text with `entry` at its end, after a blank line. */
export function appendEntry(bib: string, entry: string): string {
  const before = bib.trimEnd();
  return before ? `${before}\n\n${entry}\n` : `${entry}\n`;
}
