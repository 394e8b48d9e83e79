import type { SearchStatus } from "./search";

/** What the search field says: "3 of 12", "12+", "No matches". */
export function statusText(status: SearchStatus | null): string {
  if (!status) return "";
  const { total, index, done } = status;
  if (total === 0) return done ? "No matches" : "Searching...";
  const found = done ? `${total}` : `${total}+`;
  return index === null ? found : `${index} of ${found}`;
}
