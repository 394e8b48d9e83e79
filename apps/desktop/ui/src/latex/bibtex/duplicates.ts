import type { BibEntry } from "./entries";

/** The ways in which two entries can be the same work. An empty DOI, eprint or title is none. */
function identities({ doi, eprint, title, year }: BibEntry): string[] {
  const words = title
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim();
  return [
    doi ? `doi:${doi}` : "",
    eprint ? `eprint:${eprint.replace(/v\d+$/, "")}` : "",
    words ? `title:${words}:${year}` : "",
  ].filter(Boolean);
}

/** For each entry that repeats an earlier one under another key: its key, and the earlier key. */
export function findDuplicates(entries: readonly BibEntry[]): Map<string, string> {
  const owners = new Map<string, string>();
  const duplicates = new Map<string, string>();
  for (const entry of entries) {
    for (const identity of identities(entry)) {
      const owner = owners.get(identity);
      if (owner === undefined) owners.set(identity, entry.key);
      else if (owner !== entry.key && !duplicates.has(entry.key)) duplicates.set(entry.key, owner);
    }
  }
  return duplicates;
}
