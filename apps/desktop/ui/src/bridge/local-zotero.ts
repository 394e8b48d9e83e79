import { call } from "./call";

/** What the probe found: a ready picker, no Zotero, or Zotero without Better BibTeX. */
export type ZoteroStatus = "ready" | "notRunning" | "noBetterBibtex";

/** The Zotero program on this computer, through its Better BibTeX add-on. */
export const localZoteroService = {
  probe: () => call<ZoteroStatus>("zotero_probe"),
  /**
   * Opens Zotero's citation picker and waits for the chosen keys: none when the user cancelled
   * there, null when the pick was given up here.
   */
  pick: () => call<string[] | null>("zotero_pick"),
  /** Gives up a pick that is waiting. Zotero's window stays open. */
  cancel: () => call<null>("zotero_cancel"),
  /** The BibTeX (or BibLaTeX) records of `keys`, as one text. */
  exportRecords: (keys: readonly string[], biblatex: boolean) =>
    call<string>("zotero_export", { keys, biblatex }),
};
