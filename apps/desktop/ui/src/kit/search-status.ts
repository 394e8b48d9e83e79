import { withSeparators } from "./format";

/** What a search found, as both find panels report it. */
export interface SearchCounts {
  total: number;
  /** The 1-based index of the selected match; null or absent when none is selected. */
  current?: number | null;
  capped: boolean;
  invalid: boolean;
}

/** "3 of 12", "12 matches", "1 match", "10,000+ matches", "No matches" or "Invalid pattern". */
export function searchStatusText(search: string, counts: SearchCounts): string {
  if (search === "") return "";
  if (counts.invalid) return "Invalid pattern";
  if (counts.total === 0) return "No matches";
  const total = `${withSeparators(counts.total)}${counts.capped ? "+" : ""}`;
  if (counts.current) return `${withSeparators(counts.current)} of ${total}`;
  return `${total} ${counts.total === 1 && !counts.capped ? "match" : "matches"}`;
}

/** "Replaced 3 matches"; empty when nothing was replaced. */
export function replacedText(count: number): string {
  if (count === 0) return "";
  return `Replaced ${withSeparators(count)} ${count === 1 ? "match" : "matches"}`;
}

export type SearchToggle = "caseSensitive" | "wholeWord" | "regexp";

/** The toggle that Alt with a letter switches, by the letter the key makes or by its place. */
export function toggleForKey(event: KeyboardEvent): SearchToggle | null {
  if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return null;
  const letter = /^[a-z]$/i.test(event.key)
    ? event.key.toLowerCase()
    : event.code.slice(3).toLowerCase();
  const toggles: Record<string, SearchToggle> = { c: "caseSensitive", w: "wholeWord", r: "regexp" };
  return toggles[letter] ?? null;
}

/** Ctrl+Enter, or Super+Enter: replace everything. */
export function isReplaceAllKey(event: KeyboardEvent): boolean {
  return event.key === "Enter" && (event.ctrlKey || event.metaKey);
}
