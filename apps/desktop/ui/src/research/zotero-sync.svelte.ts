import { SvelteSet } from "svelte/reactivity";
import { syncFailure, type SyncFailure } from "@/bridge/failure";
import type { SyncReport, ZoteroLibraryRef, ZoteroLink } from "@/bridge/zotero-sync";
import { writableLibrary } from "@/settings/zotero-account.svelte";
import { syncNoticeText, type KnownLibrary, type SyncStatus } from "./zotero-sync-texts";

const PERIOD_MS = 300_000;
const TOUCH_DELAY_MS = 5_000;
const BUSY_DELAY_MS = 4_000;
const DEFAULT_WAIT_SECONDS = 60;

/** The commands a controller needs, as `zoteroSyncService` gives them. */
export interface SyncCommands {
  space(root: string): Promise<ZoteroLink | null>;
  enable(
    root: string,
    library: ZoteroLibraryRef,
    name: string,
  ): Promise<{ status: "done"; result: ZoteroLink } | { status: "busy" }>;
  disable(root: string): Promise<unknown>;
  sync(
    root: string,
    uploadFiles: boolean,
  ): Promise<{ status: "done"; result: SyncReport } | { status: "busy" }>;
}

/** Whether the system says the network is there. It can be wrong, so it only pauses the timer. */
export interface NetworkState {
  online(): boolean;
  /** Calls `changed` on every change, until the answered function is called. */
  watch(changed: () => void): () => void;
}

export interface SyncControllerOptions {
  /** The space's folder. */
  root: string;
  /** The name of the space's collection: the project's title, or "Library". */
  name: string;
  commands: SyncCommands;
  network: NetworkState;
  storage: Pick<Storage, "getItem" | "setItem" | "removeItem">;
  uploadFiles(): boolean;
  /** The libraries of the connected account, and the one the settings chose; none without one. */
  account(): { libraries: readonly KnownLibrary[]; chosen: ZoteroLibraryRef | null } | null;
  /** Reads the space's files again and calls `read` as soon as the board shows what it read;
   * `announce` when the synchronisation changed some, which the other window must hear of. */
  reload(announce: boolean, read: () => void): void;
  /** What of the board Zotero mirrors (its cards and groups), as values that stay the same while
   * that does not change. */
  board(): readonly unknown[];
  notify(text: string): void;
  /** The account's key was refused. */
  authFailed(): void;
  /** A pass went through, so the key is good again. */
  authAccepted?(): void;
  /** The controllers of the window, which a started controller joins until it is disposed. */
  all?: ZoteroSyncControllers;
  now?: () => number;
}

/** The controllers of one window's shown spaces, for the action that syncs them all. */
export class ZoteroSyncControllers {
  readonly #members = new SvelteSet<ZoteroSyncController>();

  add(controller: ZoteroSyncController): void {
    this.#members.add(controller);
  }

  delete(controller: ZoteroSyncController): void {
    this.#members.delete(controller);
  }

  /** Whether a shown space is linked, which offers "Sync research with Zotero". */
  get anyLinked(): boolean {
    return [...this.#members].some((controller) => controller.link !== null);
  }

  /** "Sync research with Zotero": every linked space, now. */
  syncAllNow(): Promise<void[]> {
    const linked = [...this.#members].filter((controller) => controller.link !== null);
    return Promise.all(linked.map((controller) => controller.syncNow()));
  }
}

/** Synchronises one shown research space with its Zotero collection, and keeps what its control shows. */
export class ZoteroSyncController {
  link = $state<ZoteroLink | null>(null);
  loaded = $state(false);
  syncing = $state(false);
  failure = $state<SyncFailure | null>(null);
  offline = $state(false);
  lastSynced = $state<number | null>(null);

  readonly #options: SyncControllerOptions;
  readonly #timers = new Set<ReturnType<typeof setTimeout>>();
  #touchTimer: ReturnType<typeof setTimeout> | undefined;
  #again = false;
  /** The board as read after the last pass: what a pass wrote itself, which is in Zotero already. */
  #read: readonly unknown[] | null = null;
  #disposed = false;
  #unwatch: (() => void) | undefined;
  #period: ReturnType<typeof setInterval> | undefined;

  constructor(options: SyncControllerOptions) {
    this.#options = options;
    const stored = Number(options.storage.getItem(this.#storageKey));
    this.lastSynced = Number.isFinite(stored) && stored > 0 ? stored : null;
  }

  get status(): SyncStatus {
    if (!this.link) return "off";
    if (this.syncing) return "syncing";
    if (this.offline || this.failure?.kind === "offline") return "offline";
    if (this.failure?.kind === "rateLimited") return "waiting";
    return this.failure ? "error" : "idle";
  }

  get #storageKey() {
    return `zotero-synced:${this.#options.root}`;
  }

  get #paused() {
    const kind = this.failure?.kind;
    return (
      !this.link ||
      this.#disposed ||
      this.offline ||
      kind === "auth" ||
      kind === "notLinked" ||
      kind === "collectionMissing"
    );
  }

  get #pausedOnlyOffline() {
    return !!this.link && !this.#disposed && !this.failure;
  }

  async start(): Promise<void> {
    this.#options.all?.add(this);
    this.offline = !this.#options.network.online();
    this.#unwatch = this.#options.network.watch(() => this.#networkChanged());
    try {
      this.link = await this.#options.commands.space(this.#options.root);
    } catch {
      // A space whose link can't be read counts as not linked, as the core treats it.
      this.link = null;
    }
    this.loaded = true;
    if (this.#disposed) return;
    this.#period = setInterval(() => void this.run(), PERIOD_MS);
    await this.run();
  }

  /**
   * The cards or groups changed: synchronise once the changes have paused. A change that only
   * brings the board to what it read after the last pass is that pass's own writing coming back,
   * and asks for no pass.
   */
  touched(): void {
    const board = this.#options.board();
    const read = this.#read;
    if (read && read.length === board.length && read.every((value, at) => value === board[at])) {
      return;
    }
    this.#read = null;
    this.#runAfterPause();
  }

  #runAfterPause(): void {
    if (!this.link || this.#disposed) return;
    clearTimeout(this.#touchTimer);
    this.#touchTimer = setTimeout(() => void this.run(), TOUCH_DELAY_MS);
  }

  run(): Promise<void> {
    return this.#run(false);
  }

  async #run(evenOffline: boolean): Promise<void> {
    if (this.#paused && !(evenOffline && this.#pausedOnlyOffline)) return;
    if (this.syncing) {
      this.#again = true;
      return;
    }
    this.syncing = true;
    let reload: "quietly" | "announcing" | null = null;
    try {
      const answer = await this.#options.commands.sync(
        this.#options.root,
        this.#options.uploadFiles(),
      );
      if (answer.status === "busy") {
        this.#later(BUSY_DELAY_MS, () => void this.run());
      } else {
        this.#done(answer.result);
        if (answer.result.changedFiles) reload = "announcing";
      }
    } catch (failure) {
      this.fail(syncFailure(failure));
      // A pass that failed may have written cards before it stopped.
      reload = "quietly";
    } finally {
      this.syncing = false;
    }
    if (reload && !this.#disposed) {
      this.#options.reload(reload === "announcing", () => (this.#read = this.#options.board()));
    }
    if (this.#again) {
      // The change asked for during the pass may be in what the reload read, so it counts anyway.
      this.#again = false;
      this.#runAfterPause();
    }
  }

  fail(failure: SyncFailure): void {
    this.failure = failure;
    if (failure.kind === "auth") this.#options.authFailed();
    if (failure.kind === "notLinked") this.link = null;
    if (failure.kind === "rateLimited") {
      const seconds = Math.max(failure.retryAfter ?? DEFAULT_WAIT_SECONDS, 1);
      this.#later(seconds * 1000, () => {
        if (this.failure === failure) this.failure = null;
        void this.run();
      });
    }
  }

  /** Tries even when the system says it is offline, which it may say wrongly, and a key that
   * Zotero refused once. */
  syncNow(): Promise<void> {
    this.failure = null;
    return this.#run(true);
  }

  resume(): Promise<void> {
    if (this.failure?.kind === "auth") this.failure = null;
    return this.run();
  }

  async enable(): Promise<void> {
    const account = this.#options.account();
    const library = writableLibrary(account, account?.chosen ?? null);
    if (!library) {
      this.failure = {
        kind: "auth",
        message: "Connect your Zotero account in Settings first.",
        retryAfter: null,
      };
      return;
    }
    const answer = await this.#options.commands.enable(
      this.#options.root,
      library.ref,
      this.#options.name,
    );
    if (answer.status === "busy") {
      this.failure = {
        kind: "other",
        message: "Orvu is already setting up Zotero for this space. Try again in a moment.",
        retryAfter: null,
      };
      return;
    }
    this.link = answer.result;
    this.failure = null;
    await this.run();
  }

  async relink(): Promise<void> {
    await this.disable();
    await this.enable();
  }

  async disable(): Promise<void> {
    await this.#options.commands.disable(this.#options.root);
    this.link = null;
    this.failure = null;
    this.lastSynced = null;
    this.#options.storage.removeItem(this.#storageKey);
  }

  dispose(): void {
    this.#disposed = true;
    this.#options.all?.delete(this);
    this.#unwatch?.();
    clearInterval(this.#period);
    clearTimeout(this.#touchTimer);
    for (const timer of this.#timers) clearTimeout(timer);
    this.#timers.clear();
  }

  #done(report: SyncReport): void {
    this.failure = null;
    this.#options.authAccepted?.();
    this.lastSynced = (this.#options.now ?? Date.now)();
    this.#options.storage.setItem(this.#storageKey, String(this.lastSynced));
    const text = syncNoticeText(report.notices);
    if (text !== "") this.#options.notify(text);
  }

  #networkChanged(): void {
    this.offline = !this.#options.network.online();
    if (this.offline) return;
    if (this.failure?.kind === "offline") this.failure = null;
    void this.run();
  }

  #later(ms: number, work: () => void): void {
    const timer = setTimeout(() => {
      this.#timers.delete(timer);
      if (!this.#disposed) work();
    }, ms);
    this.#timers.add(timer);
  }
}

/** The browser's idea of the network. */
export const browserNetwork: NetworkState = {
  online: () => navigator.onLine,
  watch(changed) {
    window.addEventListener("online", changed);
    window.addEventListener("offline", changed);
    return () => {
      window.removeEventListener("online", changed);
      window.removeEventListener("offline", changed);
    };
  },
};
