import { catalogue } from "@/latex/cheat-sheet/catalogue";
import type { CheatEntry, EntryKind } from "@/latex/cheat-sheet/entry";
import { KIND_ORDER } from "@/latex/cheat-sheet/search";

export type Tab = EntryKind | "all";

export const TAB_LABELS: Record<Tab, string> = {
  all: "All",
  command: "Commands",
  recipe: "Recipes",
  symbol: "Symbols",
  error: "Errors",
};

export const TABS = Object.keys(TAB_LABELS) as Tab[];

const KIND_HEADINGS = { ...TAB_LABELS, error: "Errors and warnings" };

/** In pixels. Fixed, so that the list can draw only the rows in view. */
export const ROW_HEIGHT = 48;
export const HEADING_HEIGHT = 30;

export interface Row {
  entry: CheatEntry;
  /** The heading that stands above this row. */
  heading: string | null;
  /** Where the row begins, with its heading, and where it ends. */
  top: number;
  bottom: number;
}

export function inTab(tab: Tab, entries: readonly CheatEntry[]): readonly CheatEntry[] {
  return tab === "all" ? entries : entries.filter(({ kind }) => kind === tab);
}

/** The entries one below the other, with a heading wherever `groupOf` changes. */
export function rowsOf(
  entries: readonly CheatEntry[],
  groupOf: (entry: CheatEntry) => string | null = () => null,
): Row[] {
  let bottom = 0;
  return entries.map((entry, index) => {
    const group = groupOf(entry);
    const heading = index > 0 && groupOf(entries[index - 1]) === group ? null : group;
    const top = bottom;
    bottom += ROW_HEIGHT + (heading ? HEADING_HEIGHT : 0);
    return { entry, heading, top, bottom };
  });
}

/** What a tab lists while nothing is searched for. */
export function browsingRows(tab: Tab): Row[] {
  if (tab !== "all") return rowsOf(inTab(tab, catalogue), ({ category }) => category);
  const byKind = KIND_ORDER.flatMap((kind) => inTab(kind, catalogue));
  return rowsOf(byKind, ({ kind }) => KIND_HEADINGS[kind]);
}
