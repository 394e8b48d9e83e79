import type { Macros } from "../scan/expansion";

export interface DocumentSource {
  /** The project-relative path of the main file. */
  root: string;
  /** A file's current text; nothing when it cannot be read. */
  read(path: string): string | null | undefined;
  /** The project's macros, for those that the document doesn't define on the way. */
  definitions?: Macros | null;
}

export interface ListEntry {
  level: number;
  /** Empty for an unnumbered entry. */
  number: string;
  title: string;
}

export interface SymbolEntry {
  symbol: string;
  description: string;
}

/** What a line of a file contributes to the document. */
export interface LineMark {
  line: number;
  kind: "heading" | "toc" | "figure" | "table" | "listing" | "equation" | "theorem";
  number: string;
  title: string;
  command: string;
}

/** The macro that decides a condition, and its value. */
export interface Switch {
  name: string;
  value: string;
}

/** Why a file is left out, and where its include stands (relative to the main file's folder). */
export interface InactiveFile extends Switch {
  file: string;
  line: number;
}

export type MatterCommand =
  "tableofcontents" | "listoffigures" | "listoftables" | "lstlistoflistings";

/** What the document will show, as far as its sources tell before any build. */
export interface DocumentModel {
  /** The shallowest entry has level 0. */
  contents: ListEntry[];
  figures: ListEntry[];
  tables: ListEntry[];
  listings: ListEntry[];
  symbols: SymbolEntry[];
  marks: Map<string, LineMark[]>;
  inactive: Map<string, InactiveFile>;
  /** The files that start on a new page. */
  pageFiles: Set<string>;
  language: "de" | "en";
  /** The titles of the lists that the document prints. */
  matterTitles: Partial<Record<MatterCommand, string>>;
  /** Expands and cleans a title with the document's macros. */
  title(text: string): string;
}
