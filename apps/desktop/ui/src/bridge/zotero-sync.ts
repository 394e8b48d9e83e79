import { call } from "./call";

/** One Zotero library: that of a user, or of a group. */
export interface ZoteroLibraryRef {
  type: "user" | "group";
  id: number;
}

/** The collection that mirrors a research space. */
export interface ZoteroLink {
  library: ZoteroLibraryRef;
  collection: string;
  groups: Record<string, string>;
}

/** What a finished synchronisation did. */
export interface SyncReport {
  pulled: number;
  pushed: number;
  removed: number;
  /** A file of the research folder was written or moved, so the board must read it again. */
  changedFiles: boolean;
  notices: string[];
}

/** Work that another synchronisation or setup of the same space kept from starting. */
export type Guarded<Result> = { status: "done"; result: Result } | { status: "busy" };

/**
 * The Zotero synchronisation of research spaces, by the space's folder (a project, or the
 * library). Calls reject with a `SyncFailure` (see `syncFailure`).
 */
export const zoteroSyncService = {
  space: (root: string) => call<ZoteroLink | null>("zotero_space", { root }),
  enable: (root: string, library: ZoteroLibraryRef, name: string) =>
    call<Guarded<ZoteroLink>>("zotero_enable", { root, library, name }),
  disable: (root: string) => call<null>("zotero_disable", { root }),
  sync: (root: string, uploadFiles: boolean) =>
    call<Guarded<SyncReport>>("zotero_sync", { root, uploadFiles }),
};
