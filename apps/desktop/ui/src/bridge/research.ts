import { call, callForBytes, callWithBytes } from "./call";

export type CardKind = "link" | "pdf" | "image" | "file" | "quote" | "note";

/** One card as the core keeps it. Times are UTC texts that nothing has checked. */
export interface Card {
  id: string;
  kind: CardKind;
  title?: string | null;
  url?: string | null;
  site?: string | null;
  description?: string | null;
  image?: string | null;
  file?: string | null;
  created: string;
  fetched?: string | null;
  fetchFailed?: string | null;
  library?: string | null;
  from?: string | null;
  cited?: string | null;
  zotero?: string | null;
  topics: string[];
  connections: string[];
  connectionNotes: Record<string, string>;
  quote?: string | null;
  note: string;
  [other: string]: unknown;
}

/** A card with what the disk holds of it: its file, its saved page and its attachment's size. */
export interface CardEntry extends Card {
  path: string;
  page?: string | null;
  fileSize?: number | null;
}

export interface Place {
  x: number;
  y: number;
  graph?: { x: number; y: number };
  [other: string]: unknown;
}

export interface Group {
  id: string;
  name: string;
  cards: string[];
  named: boolean;
  arranged: boolean;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  [other: string]: unknown;
}

export interface Camera {
  x: number;
  y: number;
  zoom: number;
}

export interface BoardView extends Camera {
  mode: "canvas" | "graph";
  graph?: Camera;
  [other: string]: unknown;
}

/** A layout without its camera: the places, groups and other keys that a board draws. */
export interface Placement {
  version: number;
  cards: Record<string, Place>;
  groups: Group[];
  ignoredLinks?: [string, string][];
  ignoredTopics?: Record<string, string[]>;
  [other: string]: unknown;
}

export interface Layout extends Placement {
  view: BoardView;
}

export interface BoardProblem {
  path: string;
  message: string;
}

export interface Board {
  exists: boolean;
  cards: CardEntry[];
  layout: Layout;
  problems: BoardProblem[];
}

/** What a new card starts from. */
export interface Draft {
  kind: CardKind;
  url?: string;
  quote?: string;
  note?: string;
  site?: string;
  title?: string;
}

/** What a page fetch found; `replaced` is the token of the version it set aside. */
export interface Fetched {
  url: string;
  title?: string | null;
  description?: string | null;
  site?: string | null;
  image?: string | null;
  page?: string | null;
  fetched: string;
  replaced?: string | null;
}

/** A file that can be kept, as its size is known before it is copied. */
export interface FileInfo {
  path: string;
  name: string;
  size: number;
}

export interface ImportFailure {
  name: string;
  message: string;
}

/** A card copied into another space, and its original as it is now. */
export interface Copied {
  card: CardEntry;
  source: CardEntry;
  existed: boolean;
}

export const researchService = {
  libraryPath: () => call<string>("research_library_path"),
  copy: (from: string, path: string, to: string, origin: string) =>
    call<Copied>("research_copy", { from, path, to, origin }),
  load: (project: string) => call<Board>("research_load", { project }),
  saveLayout: (project: string, layout: Layout) =>
    call("research_save_layout", { project, layout }),
  create: (project: string, draft: Draft) => call<CardEntry>("research_create", { project, draft }),
  /** Saves the `changed` fields of `card`; the file keeps its others as they are now. */
  save: (project: string, path: string, card: Card, changed: string[]) =>
    call<CardEntry>("research_save", { project, path, card, changed }),
  remove: (project: string, path: string) => call<string>("research_remove", { project, path }),
  restore: (project: string, token: string) =>
    call<CardEntry>("research_restore", { project, token }),
  texts: (project: string, paths: string[]) =>
    call<(string | null)[]>("research_texts", { project, paths }),
  fetch: (project: string, path: string, id: string, url: string, replace: boolean) =>
    call<Fetched>("research_fetch", { project, path, id, url, replace }),
  swapFetched: (project: string, path: string, id: string, token: string) =>
    call("research_swap_fetched", { project, path, id, token }),
  importBytes: (project: string, name: string, bytes: Uint8Array, note?: string) =>
    callWithBytes<CardEntry>("research_import", bytes, {
      "x-orvu-project": project,
      "x-orvu-name": name,
      "x-orvu-note": note,
    }),
  importPaths: (project: string, paths: string[], note: string | null) =>
    call<{ cards: CardEntry[]; failures: ImportFailure[] }>("research_import_paths", {
      project,
      paths,
      note,
    }),
  fileInfo: (paths: string[]) => call<FileInfo[]>("research_file_info", { paths }),
  readFile: (project: string, path: string) =>
    callForBytes("research_read_file", { project, path }),
  readPage: (project: string, path: string) =>
    call<string>("research_read_page", { project, path }),
  openLink: (url: string) => call("research_open_link", { url }),
  openFile: (project: string, path: string) => call("research_open_file", { project, path }),
  lookupDoi: (doi: string) => call<string>("lookup_doi", { doi }),
  lookupArxiv: (id: string) => call<string>("lookup_arxiv", { id }),
};

export type ResearchService = typeof researchService;
