import { call } from "./call";

/** One Zotero library: that of a user, or of a group. */
export interface ZoteroLibraryRef {
  type: "user" | "group";
  id: number;
}

/** A Zotero library that the account's key reaches. */
export interface ZoteroLibrary {
  ref: ZoteroLibraryRef;
  name: string;
  writable: boolean;
}

/** The connected Zotero account: the user's own library first, then the groups it may write. */
export interface ZoteroAccount {
  username: string;
  userId: number;
  libraries: ZoteroLibrary[];
}

/** The Zotero account and its API key, which only the core ever holds. */
export const zoteroAccountService = {
  account: () => call<ZoteroAccount | null>("zotero_account"),
  connect: (key: string) => call<ZoteroAccount>("zotero_connect", { key }),
  refresh: () => call<ZoteroAccount | null>("zotero_refresh_account"),
  disconnect: () => call<null>("zotero_disconnect"),
};

export type ZoteroAccountService = typeof zoteroAccountService;
