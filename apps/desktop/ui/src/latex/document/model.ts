import { collapseSpace } from "../scan/characters";
import { interpret } from "./interpreter";
import type { Reading } from "./reading";
import type { DocumentModel, DocumentSource, InactiveFile, ListEntry, SymbolEntry } from "./types";

function startingAtLevelZero(entries: ListEntry[]): ListEntry[] {
  const top = entries.reduce((smallest, { level }) => Math.min(smallest, level), Infinity);
  return entries.map((entry) => ({ ...entry, level: entry.level - top }));
}

function sortedSymbols(symbols: Reading["symbols"]): SymbolEntry[] {
  if (symbols.length === 0) return [];
  const { compare } = new Intl.Collator("en", { sensitivity: "base" });
  return symbols
    .map((entry) => ({ ...entry, key: collapseSpace(entry.key.replace(/[$\\{}]/g, "")) }))
    .sort((a, b) => compare(a.key, b.key))
    .map(({ symbol, description }) => ({ symbol, description }));
}

/** The numbers and lists that a build of the document would give. */
export function computeDocument(source: DocumentSource): DocumentModel {
  const { lists, symbols, marks, inactive, pageFiles, matterTitles, expander } = interpret(source);
  return {
    contents: startingAtLevelZero(lists.toc),
    figures: lists.figure,
    tables: lists.table,
    listings: lists.listing,
    symbols: sortedSymbols(symbols),
    marks,
    inactive,
    pageFiles,
    language: expander.language,
    matterTitles,
    title: (text) => expander.titleAfterwards(text),
  };
}

/** The model of a file taken by itself. */
export function computeFile(
  path: string,
  text: string,
  definitions?: DocumentSource["definitions"],
): DocumentModel {
  return computeDocument({
    root: path,
    read: (wanted) => (wanted === path ? text : null),
    definitions,
  });
}

/** The included files that the document reads, in order, and those that a condition switches off. */
export function documentSwitches(source: DocumentSource): {
  active: Set<string>;
  inactive: Map<string, InactiveFile>;
} {
  const { included, inactive } = interpret(source);
  return { active: included, inactive };
}
