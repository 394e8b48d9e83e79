// The order of a reference list and the numbers or letters by which it is cited.

import type { BibEntry } from "../bibtex/entries";
import { familyName } from "../bibtex/names";
import type { CitationFamily } from "../presets/citation-styles";
import type { CitationMark } from "../readers/build-marks";
import { formatCounter } from "../scan/counters";

export type Bibliography = ReadonlyMap<string, BibEntry>;
export type BuildMarks = ReadonlyMap<string, Pick<CitationMark, "number">>;

const collator = new Intl.Collator();

const lettersOf = (text: string) => text.replace(/\P{L}/gu, "");

function labelLetters({ authors, title, key }: BibEntry): string {
  const names = authors.map((author) => lettersOf(familyName(author)));
  if (names.length === 0) return lettersOf(title || key).slice(0, 3);
  if (names.length === 1) return names[0].slice(0, 3);
  if (names.length > 3) return `${names[0].slice(0, 3)}+`;
  return names.map((name) => name.charAt(0).toUpperCase()).join("");
}

/** Such as "Ved84", before a letter tells it from an equal one. */
export function alphabeticLabel(entry: BibEntry): string {
  return labelLetters(entry) + entry.year.slice(-2);
}

/** The entries of `keys`, once each, in the order of citation. */
export function entriesOf(keys: Iterable<string>, bibliography: Bibliography): BibEntry[] {
  return [...new Set(keys)].flatMap((key) => bibliography.get(key) ?? []);
}

export function sortedByName(entries: readonly BibEntry[]): BibEntry[] {
  const keyed = entries.map((entry) => {
    const { authors, title, year, key } = entry;
    return {
      entry,
      fields: [authors.length > 0 ? familyName(authors[0]) : title, year, title, key],
    };
  });
  keyed.sort((a, b) =>
    a.fields.reduce((order, field, index) => order || collator.compare(field, b.fields[index]), 0),
  );
  return keyed.map(({ entry }) => entry);
}

function distinctLabels(entries: readonly BibEntry[]): Map<string, string> {
  const sharing = new Map<string, string[]>();
  for (const entry of entries) {
    const label = alphabeticLabel(entry);
    sharing.set(label, [...(sharing.get(label) ?? []), entry.key]);
  }
  const labels = new Map<string, string>();
  for (const [label, keys] of sharing) {
    keys.forEach((key, index) => {
      labels.set(key, keys.length > 1 ? label + formatCounter(index + 1, "alph") : label);
    });
  }
  return labels;
}

/**
 * The label of each cited key that has an entry: the last build's when it gave one to every key,
 * else those the family would give. Families without labels have none.
 */
export function citationLabels(
  family: CitationFamily,
  keys: Iterable<string>,
  bibliography: Bibliography,
  marks: BuildMarks = new Map(),
): Map<string, string> {
  if (family.kind !== "numeric" && family.kind !== "alphabetic") return new Map();
  const cited = entriesOf(keys, bibliography);
  const built = new Map(cited.map(({ key }) => [key, marks.get(key)?.number ?? ""]));
  const fitting = family.kind === "numeric" ? /^\d+$/ : /\p{L}/u;
  if ([...built.values()].every((mark) => fitting.test(mark))) return built;
  const listed = family.order === "cited" ? cited : sortedByName(cited);
  if (family.kind === "alphabetic") return distinctLabels(listed);
  return new Map(listed.map(({ key }, index) => [key, String(index + 1)]));
}
