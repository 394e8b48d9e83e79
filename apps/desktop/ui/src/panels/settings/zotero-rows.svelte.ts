import { openUrl } from "@/bridge/app";
import { failureText } from "@/bridge/failure";
import type { ZoteroLibraryRef } from "@/bridge/zotero-account";
import { settings } from "@/settings/store.svelte";
import { writableLibrary, type ZoteroAccountStore } from "@/settings/zotero-account.svelte";

export const ZOTERO_SITE = "zotero.org";
export const KEY_PAGE =
  "https://www.zotero.org/settings/keys/new?name=Orvu&library_access=1&notes_access=1&write_access=1&all_groups=write";

export const NO_WRITABLE_LIBRARY =
  "This key can't write to any library. Create a new key with write access.";
export const LIBRARY_HINT =
  "Where a research space goes when you turn on sync. Spaces that already sync stay in their library.";
export const UPLOADS_HINT =
  "Copies the files on your cards to Zotero, where they count against your Zotero storage quota. When it's off, Zotero gets the cards without their files.";

/** What the account row says about the account. */
export function accountStatus(store: ZoteroAccountStore): string {
  const { account } = store;
  if (account && store.authFailed) {
    return `Zotero no longer accepts the key for ${account.username}. Create a new key and paste it below to reconnect.`;
  }
  if (account) {
    return `Connected as ${account.username}. Research spaces with Zotero sync turned on keep their cards in your Zotero library.`;
  }
  if (!store.loaded) return "Checking...";
  return `Keeps research cards in your Zotero library, so they show up in Zotero and on your other devices. Orvu connects with an API key from ${ZOTERO_SITE}.`;
}

/** "user:7" or "group:12", as the library choice identifies its options. */
export function libraryId(ref: ZoteroLibraryRef): string {
  return `${ref.type}:${ref.id}`;
}

/** The key form and the buttons of the account row, with their work. */
export class ZoteroRows {
  key = $state("");
  failure = $state<string | null>(null);
  action = $state<"connecting" | "disconnecting" | null>(null);
  /** Puts the focus into the key field, once it is drawn. */
  focusKey: () => void = () => {};

  constructor(readonly store: ZoteroAccountStore) {}

  get showsForm(): boolean {
    return this.store.loaded && (!this.store.account || this.store.authFailed);
  }

  get canConnect(): boolean {
    return this.key.trim() !== "" && this.action === null;
  }

  typed(key: string): void {
    this.key = key;
    this.failure = null;
  }

  openKeyPage(): void {
    openUrl(KEY_PAGE).catch((error: unknown) => (this.failure = failureText(error)));
    this.focusKey();
  }

  async connect(): Promise<void> {
    if (!this.canConnect) return;
    this.action = "connecting";
    try {
      const account = await this.store.connect(this.key);
      this.key = "";
      const chosen = settings.current.zoteroLibrary;
      const writable = writableLibrary(account, null);
      if (!chosen || !writable) settings.update("zoteroLibrary", writable?.ref ?? null);
    } catch (error) {
      this.failure = failureText(error);
      this.focusKey();
    } finally {
      this.action = null;
    }
  }

  async disconnect(): Promise<void> {
    if (this.action !== null) return;
    this.action = "disconnecting";
    try {
      await this.store.disconnect();
    } catch (error) {
      this.failure = failureText(error);
    } finally {
      this.action = null;
    }
    this.focusKey();
  }

  chooseLibrary(id: string): void {
    const library = this.store.account?.libraries.find(
      (candidate) => candidate.writable && libraryId(candidate.ref) === id,
    );
    if (library) settings.update("zoteroLibrary", library.ref);
  }
}
