import { failureText } from "@/bridge/failure";
import { emit, listen } from "@/bridge/events";
import {
  zoteroAccountService,
  type ZoteroAccount,
  type ZoteroAccountService,
  type ZoteroLibrary,
  type ZoteroLibraryRef,
} from "@/bridge/zotero-account";

export const ACCOUNT_EVENT = "zotero://account";

interface AccountChange {
  connected: boolean;
}

/** The writable library to use for `ref`: the same one, else the account's first writable one. */
export function writableLibrary<Library extends ZoteroLibrary>(
  account: { libraries: readonly Library[] } | null,
  ref: ZoteroLibraryRef | null,
): Library | null {
  const writable = account?.libraries.filter((library) => library.writable) ?? [];
  const same = writable.find(
    (library) => ref && library.ref.type === ref.type && library.ref.id === ref.id,
  );
  return same ?? writable[0] ?? null;
}

/** How texts name the library `ref` of the account. */
export function libraryName(account: ZoteroAccount | null, ref: ZoteroLibraryRef | null): string {
  if (!ref) return "your Zotero library";
  if (ref.type === "user") return "My Library";
  const known = account?.libraries.find(
    (library) => library.ref.type === "group" && library.ref.id === ref.id,
  );
  return known?.name ?? "a group library";
}

/**
 * The Zotero account as this window knows it. Every window keeps one and hears of the others'
 * changes through "zotero://account".
 */
export class ZoteroAccountStore {
  account = $state.raw<ZoteroAccount | null>(null);
  loaded = $state(false);
  /** Zotero refused the key during a synchronisation. */
  authFailed = $state(false);
  #loading: Promise<void> | null = null;
  /** Moves on with every ask and change, so that an answer overtaken by a later one is dropped. */
  #asked = 0;

  constructor(
    private readonly service: ZoteroAccountService = zoteroAccountService,
    private readonly subscribe: typeof listen = listen,
  ) {}

  /** Asks for the account once, and again whenever a window says that it changed. */
  load(): Promise<void> {
    this.#loading ??= (() => {
      this.subscribe<AccountChange>(ACCOUNT_EVENT, (change) => {
        if (change?.connected) this.authFailed = false;
        void this.#ask();
      });
      return this.#ask();
    })();
    return this.#loading;
  }

  async connect(key: string): Promise<ZoteroAccount> {
    const account = await this.service.connect(key);
    this.#asked += 1;
    this.account = account;
    this.authFailed = false;
    void emit(ACCOUNT_EVENT, { connected: true });
    return account;
  }

  async refresh(): Promise<void> {
    const account = await this.service.refresh();
    this.#asked += 1;
    this.account = account;
    void emit(ACCOUNT_EVENT, { connected: this.account !== null });
  }

  async disconnect(): Promise<void> {
    await this.service.disconnect();
    this.#asked += 1;
    this.account = null;
    this.authFailed = false;
    void emit(ACCOUNT_EVENT, { connected: false });
  }

  async #ask(): Promise<void> {
    const asked = ++this.#asked;
    let account: ZoteroAccount | null = null;
    try {
      account = await this.service.account();
    } catch (failure) {
      // The record is only for showing; one that can't be read counts as none.
      console.warn("The Zotero account couldn't be read:", failureText(failure));
    }
    if (asked === this.#asked) this.account = account;
    this.loaded = true;
  }
}

/** This window's account store. */
export const zoteroAccount = new ZoteroAccountStore();
