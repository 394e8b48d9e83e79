import type { Settings } from "@/settings/schema";
import table from "./search-index.json";

export type SectionId =
  "general" | "editor" | "building" | "research" | "zotero" | "shortcuts" | "about";
export type RowKey = (typeof table.rows)[number]["key"];

export interface Section {
  id: SectionId;
  title: string;
}

export const SECTIONS = table.sections as readonly Section[];

/** The query of a search field: trimmed and in lower case. Empty means no search. */
export function queryOf(text: string): string {
  return text.trim().toLowerCase();
}

/** Whether every word of `query` occurs in `words`. */
export function wordsMatch(words: string, query: string): boolean {
  const haystack = words.toLowerCase();
  return query.split(/\s+/).every((word) => haystack.includes(word));
}

/** The rows of each section that a query finds, in order; sections without any are left out. */
export function rowsMatching(query: string, canUpdate: boolean): Map<SectionId, RowKey[]> {
  const found = new Map<SectionId, RowKey[]>();
  for (const { key, section, words } of table.rows) {
    if (key === "updates" && !canUpdate) continue;
    if (!wordsMatch(words, query)) continue;
    const id = section as SectionId;
    found.set(id, [...(found.get(id) ?? []), key]);
  }
  return found;
}

/** The settings that "Restore defaults" resets in a section; none for the others. */
export function settingsOfSection(section: SectionId): (keyof Settings)[] {
  const defaults: Partial<Record<string, string[]>> = table.defaults;
  return (defaults[section] ?? []) as (keyof Settings)[];
}
