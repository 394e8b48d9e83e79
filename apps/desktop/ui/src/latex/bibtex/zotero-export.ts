/** Taking the records that Zotero exported for a pick into the project's bibliography. */
import { findBeginDocument, readPackages } from "../scan/document";
import { Scanner } from "../scan/scanner";
import { appendEntry, prepareEntry } from "./adding";
import { readBibEntries, readBibRecords } from "./entries";
import { findEntryByIdentifier } from "./identifiers";

export interface MergedExport {
  /** The target's new text; the old one when nothing was added. */
  bib: string;
  /** The keys to cite, in the order picked, each as the bibliography knows the work. */
  cite: string[];
  /** The keys of the entries appended to the target. */
  added: string[];
  /** Picked keys for which no entry came that could be read, and which no file has. */
  missing: string[];
}

const ENTRY_START = /^[^\S\n]*@[a-zA-Z]+[^\S\n]*[{(]/gm;
const NOT_ENTRIES = /^@\s*(comment|string|preamble)\b/i;

/** The entries of an export, each from its `@` to the next, trimmed. */
export function exportedEntries(exported: string): string[] {
  const starts = Array.from(exported.matchAll(ENTRY_START), (match) => match.index);
  return starts
    .map((start, index) => exported.slice(start, starts[index + 1]).trim())
    .filter((entry) => !NOT_ENTRIES.test(entry));
}

/** The entry text with the key that the bibliography will know it by. */
function withKey(text: string, key: string): string {
  const [record] = readBibRecords(text);
  if (!record) return text;
  return text.slice(0, record.keyFrom) + key + text.slice(record.keyFrom + record.key.length);
}

/**
 * Appends to `target` the exported entries that neither it nor `others` has, by key or by DOI.
 * An entry that can't be read is passed over, and a work that is there under another key is cited
 * by that key.
 */
export function mergeExport(
  exported: string,
  picked: readonly string[],
  target: string,
  others: string,
): MergedExport {
  let bib = target;
  const added: string[] = [];
  const known = new Set<string>();
  const existingKey = new Map<string, string>();
  const bibliography = () => `${others}\n\n${bib}`;

  for (const text of exportedEntries(exported)) {
    const key = readBibRecords(text).next().value?.key;
    const prepared = key === undefined ? null : prepareEntry(text, "");
    if (key === undefined || !prepared) continue;
    const present = readBibEntries(bibliography());
    const { doi } = prepared.entry;
    const sameWork =
      doi === null ? null : findEntryByIdentifier(bibliography(), { kind: "doi", value: doi });
    if (present.has(key)) {
      known.add(key);
    } else if (sameWork) {
      existingKey.set(key, sameWork.key);
      known.add(key);
    } else {
      bib = appendEntry(bib, withKey(prepared.text, key));
      added.push(key);
    }
  }

  const cite = [...new Set(picked.map((key) => existingKey.get(key) ?? key))];
  const present = readBibEntries(bibliography());
  const missing = picked.filter(
    (key) => !known.has(key) && !added.includes(key) && !present.has(key),
  );
  return { bib, cite, added, missing };
}

/** Whether the preamble of the main file loads biblatex, so that Zotero should export BibLaTeX. */
export function loadsBiblatex(root: string): boolean {
  const scanner = new Scanner(root);
  const begin = findBeginDocument(scanner);
  const preamble = { from: 0, to: begin?.from ?? root.length };
  return readPackages(scanner, preamble).some(({ name }) => name === "biblatex");
}
