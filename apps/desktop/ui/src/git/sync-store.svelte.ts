import type { Unlisten } from "@/bridge/events";
import { gitFailure } from "@/bridge/failure";
import {
  type Change,
  type GitBranch,
  type GitError,
  type GitProgress,
  type GitStatus,
  type MergeResult,
} from "@/bridge/git";
import {
  lacksIdentity,
  REGISTERED_PROVIDERS,
  type ProviderEntry,
  type SetupOptions,
  type SyncProvider,
} from "./provider";
import { GENERIC_VOCABULARY, termsOf, type Terms } from "./terms";

/** Given by the workspace. */
export interface WorkspaceHooks {
  /** Writes every unsaved buffer to disk. */
  prepare(): Promise<void>;
  /** Reloads the files that an operation may have changed on disk. */
  changed(): Promise<void>;
  /**
   * Runs `work`, which changes files on disk, with no save or reload of open files in between:
   * those wait for it, so a text typed meanwhile is never written under Git's feet.
   */
  hold<T>(work: () => Promise<T>): Promise<T>;
  /** Runs `work` with no timed save of open files meanwhile; one that the user asks for still runs. */
  pauseSaves<T>(work: () => Promise<T>): Promise<T>;
}

/** Where the store learns whether the window is on show and when it takes the focus. */
export interface WindowWatch {
  visible(): boolean;
  onFocus(handler: () => void): Unlisten;
}

export type SyncState = "loading" | "ready" | "none" | "missing";

export interface Busy {
  kind: string;
  label: string;
  progress: GitProgress | null;
  cancellable: boolean;
}

export interface SyncNotice {
  tone: "ok" | "info" | "error";
  text: string;
  /** A `GitError` kind, "unresolved", or null. */
  kind: string | null;
  files: string[];
}

/** A view that the shell wants the sync panel to show. */
export type SyncRequest =
  | { kind: "branches" }
  | { kind: "conflict"; path: string }
  | { kind: "history"; path: string | null }
  | { kind: "changes" };

interface Operation<Answer> {
  kind: string;
  label: string;
  cancellable?: boolean;
  /** The files on disk may have changed. */
  reloads?: boolean;
  /**
   * Git writes the files while it runs, so no save may fall in between. A local operation soon
   * ends, and saves and reloads wait for it. A network one may stall, and would keep the window's
   * close waiting: only the timed saves wait for it.
   */
  writes?: boolean;
  work: (provider: SyncProvider) => Promise<Answer>;
  done?: (answer: Answer) => void;
  /** Waits for a quiet fetch in flight, since the core runs one network operation at a time. */
  network?: boolean;
}

export const CLOSED_REFRESH_MS = 30_000;
export const OPEN_REFRESH_MS = 4_000;
export const OPEN_FETCH_MS = 180_000;
export const NOTICE_MS = 6_000;

const browserWindow: WindowWatch = {
  visible: () => document.visibilityState === "visible",
  onFocus(handler) {
    window.addEventListener("focus", handler);
    return () => window.removeEventListener("focus", handler);
  },
};

/** A project's version-control state for the views, and the one operation that runs at a time. */
export class SyncStore {
  state = $state<SyncState>("loading");
  missing = $state<string | null>(null);
  status = $state.raw<GitStatus | null>(null);
  provider = $state.raw<SyncProvider | null>(null);
  /** Whether the project was already tracked when it was opened. */
  managed = $state(false);
  branches = $state.raw<GitBranch[]>([]);
  busy = $state.raw<Busy | null>(null);
  notice = $state.raw<SyncNotice | null>(null);
  lastFetch = $state<number | null>(null);
  fetchError = $state.raw<GitError | null>(null);
  /** Raised after every operation, so that views showing history reload. */
  version = $state(0);
  request = $state.raw<SyncRequest | null>(null);
  /** Whether the sync panel has one of its dialogs open. */
  modal = $state(false);

  readonly #project: string;
  readonly #hooks: WorkspaceHooks;
  readonly #window: WindowWatch;
  #open = false;
  #disposed = false;
  #refreshTimer: ReturnType<typeof setInterval> | undefined;
  #fetchTimer: ReturnType<typeof setInterval> | undefined;
  #noticeTimer: ReturnType<typeof setTimeout> | undefined;
  #refreshing: Promise<void> | null = null;
  #quietFetch: Promise<void> | null = null;
  /** Set by a cancel of the running operation, which may not have reached the core yet. */
  #cancelled = false;
  #unlisten: Unlisten[] = [];

  /** Resolves once the provider is chosen and the first status has been asked for. */
  readonly ready: Promise<void>;

  constructor(
    project: string,
    hooks: WorkspaceHooks,
    registry: readonly ProviderEntry[] = REGISTERED_PROVIDERS,
    watch: WindowWatch = browserWindow,
  ) {
    if (registry.length === 0) throw new Error("No sync providers are registered.");
    this.#project = project;
    this.#hooks = hooks;
    this.#window = watch;
    this.ready = this.#start(registry);
  }

  get terms(): Terms {
    return termsOf(this.provider?.terms ?? GENERIC_VOCABULARY);
  }

  get changes(): Change[] {
    return this.status?.changes ?? [];
  }

  get merging(): boolean {
    return this.status?.operation === "merging";
  }

  get needsIdentity(): boolean {
    return this.status !== null && lacksIdentity(this.status.identity);
  }

  setOpen(open: boolean): void {
    if (this.#disposed || open === this.#open) return;
    this.#open = open;
    this.#startTimers();
    if (!open) return;
    void this.refresh().then(async () => {
      void this.refreshBranches();
      await this.fetch(true);
      // The server may have told of branches that weren't known before.
      await this.refreshBranches();
    });
  }

  /** At most one runs at a time; a call meanwhile shares its answer. */
  refresh(): Promise<void> {
    return (this.#refreshing ??= this.#readStatus().finally(() => (this.#refreshing = null)));
  }

  async refreshBranches(): Promise<void> {
    const provider = this.provider;
    if (!provider?.capabilities.branches) return;
    if (this.state !== "ready" && this.state !== "loading") return;
    try {
      const branches = await provider.branches();
      if (!this.#disposed) this.branches = branches;
    } catch {
      // The list shown stays as it was; the next refresh tries again.
    }
  }

  /** A quiet fetch shows nothing but its failure in `fetchError`, and never waits for others. */
  async fetch(quiet: boolean): Promise<void> {
    const provider = this.provider;
    const { status } = this;
    if (!provider?.capabilities.remote || !status || status.remotes.length === 0) return;
    if (!quiet) {
      await this.#run({
        kind: "fetch",
        label: "Checking...",
        cancellable: true,
        network: true,
        work: (p) => p.fetch(),
        done: () => this.#fetched(),
      });
      return;
    }
    if (this.busy || this.#quietFetch) return;
    this.#quietFetch = this.#fetchQuietly(provider).finally(() => (this.#quietFetch = null));
    await this.#quietFetch;
  }

  init(ignorePdf: string | null, identity: SetupOptions["identity"]): Promise<boolean> {
    return this.#run({
      kind: "init",
      label: "Starting...",
      work: (p) => p.setup({ ignorePdf, identity }),
      done: () => this.#tell("ok", this.terms.started),
    });
  }

  setIdentity(name: string, email: string): Promise<boolean> {
    return this.#run({
      kind: "identity",
      label: "Saving...",
      work: (p) => p.setIdentity(name, email),
    });
  }

  commit(message: string, paths: readonly string[]): Promise<boolean> {
    const { terms } = this;
    if (this.merging) {
      return this.#run({
        kind: "commit",
        label: terms.saving,
        reloads: true,
        work: (p) => p.finishMerge(message, paths),
        done: () => this.#tell("ok", terms.mergeFinished),
      });
    }
    return this.#run({
      kind: "commit",
      label: terms.saving,
      work: (p) => p.saveVersion(message, paths),
      done: () => this.#tell("ok", terms.saved(paths.length)),
    });
  }

  discard(change: Change): Promise<boolean> {
    return this.#run({
      kind: "discard",
      writes: true,
      label: "Discarding...",
      reloads: true,
      work: (p) => p.discard(change),
    });
  }

  async pull(): Promise<void> {
    const { terms } = this;
    await this.#run({
      kind: "pull",
      writes: true,
      label: terms.pulling,
      cancellable: true,
      reloads: true,
      network: true,
      work: (p) => p.pull(),
      done: (result) => {
        this.#fetched();
        this.#tellMerge(result, terms.upToDate, terms.pulled);
      },
    });
  }

  async push(publish: boolean): Promise<void> {
    const { terms } = this;
    let rejected = false;
    await this.#run({
      kind: publish ? "publish" : "push",
      label: publish ? "Publishing..." : terms.pushing,
      cancellable: true,
      network: true,
      work: async (p) => {
        try {
          await p.push(publish);
        } catch (failure) {
          rejected = gitFailure(failure).kind === "rejected";
          throw failure;
        }
      },
      done: () => {
        this.fetchError = null;
        this.#tell("ok", publish ? terms.published : terms.pushed);
      },
    });
    // Shows how much there is to pull before the push can go through.
    if (rejected) await this.fetch(true);
  }

  async addRemote(url: string): Promise<boolean> {
    const connected = await this.#run({
      kind: "remote",
      label: "Connecting...",
      work: (p) => p.connect(url),
    });
    if (connected) await this.fetch(true);
    return connected;
  }

  createBranch(name: string): Promise<boolean> {
    const trimmed = name.trim();
    return this.#run({
      kind: "branch",
      label: "Creating...",
      work: (p) => p.createBranch(trimmed),
      done: () => this.#tell("ok", this.terms.branchCreated(trimmed)),
    });
  }

  switchBranch(branch: GitBranch): Promise<boolean> {
    return this.#run({
      kind: "switch",
      writes: true,
      label: `Switching to ${branch.name}...`,
      reloads: true,
      work: (p) => p.switchBranch(branch),
      done: () => this.#tell("ok", this.terms.switched(branch.name)),
    });
  }

  async merge(name: string): Promise<void> {
    const target = this.status?.branch.head ?? "this branch";
    await this.#run<MergeResult>({
      kind: "merge",
      writes: true,
      label: `Merging ${name}...`,
      reloads: true,
      work: (p) => p.merge?.(name) ?? Promise.resolve({ kind: "upToDate" }),
      done: (result) =>
        this.#tellMerge(
          result,
          `${target} already has everything from ${name}.`,
          `Merged ${name} into ${target}.`,
        ),
    });
  }

  async abortMerge(): Promise<void> {
    await this.#run({
      kind: "abort",
      writes: true,
      label: "Stopping the merge...",
      reloads: true,
      work: (p) => p.abortMerge(),
      done: () => this.#tell("info", this.terms.mergeAborted),
    });
  }

  /** Asks the provider to stop the running network operation. */
  cancel(): void {
    if (!this.busy?.cancellable) return;
    this.#cancelled = true;
    this.provider?.cancel();
  }

  /** Shows `notice`; one that is no error goes away by itself. */
  announce(notice: SyncNotice): void {
    clearTimeout(this.#noticeTimer);
    this.notice = notice;
    if (notice.tone === "error" || this.#disposed) return;
    this.#noticeTimer = setTimeout(() => {
      if (this.notice === notice) this.notice = null;
    }, NOTICE_MS);
  }

  dismiss(): void {
    clearTimeout(this.#noticeTimer);
    this.notice = null;
  }

  dispose(): void {
    this.#disposed = true;
    clearInterval(this.#refreshTimer);
    clearInterval(this.#fetchTimer);
    clearTimeout(this.#noticeTimer);
    for (const unlisten of this.#unlisten.splice(0)) unlisten();
  }

  async #start(registry: readonly ProviderEntry[]): Promise<void> {
    const { entry, managed } = await chooseProvider(registry, this.#project);
    if (this.#disposed) return;
    const provider = entry.create(this.#project);
    this.provider = provider;
    this.managed = managed;
    this.#unlisten.push(
      provider.onProgress((progress) => this.#progressed(progress)),
      this.#window.onFocus(() => void this.refresh()),
    );
    this.#startTimers();
    await this.refresh();
    await this.refreshBranches();
  }

  #startTimers(): void {
    clearInterval(this.#refreshTimer);
    clearInterval(this.#fetchTimer);
    if (this.#disposed) return;
    const whenVisible = (work: () => void) => () => {
      if (this.#window.visible()) work();
    };
    const every = this.#open ? OPEN_REFRESH_MS : CLOSED_REFRESH_MS;
    this.#refreshTimer = setInterval(
      whenVisible(() => void this.refresh()),
      every,
    );
    if (this.#open) {
      this.#fetchTimer = setInterval(
        whenVisible(() => void this.fetch(true)),
        OPEN_FETCH_MS,
      );
    }
  }

  async #readStatus(): Promise<void> {
    const provider = this.provider;
    if (!provider || this.#disposed) return;
    try {
      const status = await provider.status();
      if (this.#disposed) return;
      this.status = status;
      this.state = status ? "ready" : "none";
      this.missing = null;
    } catch (failure) {
      const error = gitFailure(failure);
      // Any other problem may pass; emptying the views for it would only confuse.
      if (this.#disposed || error.kind !== "missing") return;
      this.state = "missing";
      this.missing = error.message;
    }
  }

  async #fetchQuietly(provider: SyncProvider): Promise<void> {
    try {
      await provider.fetch();
      if (this.#disposed) return;
      this.#fetched();
    } catch (failure) {
      const error = gitFailure(failure);
      // Another Git program holds the repository, or the user's cancel of an operation waiting
      // for this fetch stopped it: the next fetch will do.
      const passing = error.kind === "busy" || error.kind === "cancelled";
      if (!this.#disposed && !passing) this.fetchError = error;
    }
    await this.refresh();
  }

  #fetched(): void {
    this.lastFetch = Date.now();
    this.fetchError = null;
  }

  #progressed(progress: GitProgress): void {
    if (this.#disposed || !this.busy || progress.operation === "fetch") return;
    this.busy = { ...this.busy, progress };
  }

  async #run<Answer>(operation: Operation<Answer>): Promise<boolean> {
    const provider = this.provider;
    if (this.busy || !provider || this.#disposed) return false;
    const { kind, label, cancellable = false } = operation;
    this.busy = { kind, label, progress: null, cancellable };
    this.#cancelled = false;
    this.dismiss();
    let succeeded = false;
    try {
      await this.#hooks.prepare();
      if (operation.network) await this.#quietFetch;
      // The cancel stopped the fetch that was in the way; the operation itself never began.
      if (this.#cancelled) throw { kind: "cancelled", message: "Cancelled.", files: [] };
      const work = () => operation.work(provider);
      const answer = await (!operation.writes
        ? work()
        : operation.network
          ? this.#hooks.pauseSaves(work)
          : this.#hooks.hold(work));
      if (!this.#disposed) operation.done?.(answer);
      succeeded = true;
    } catch (failure) {
      if (!this.#disposed) this.#failed(kind, gitFailure(failure));
    } finally {
      this.busy = null;
    }
    if (this.#disposed) return succeeded;
    await this.refresh();
    await this.refreshBranches();
    this.version++;
    if (operation.reloads) {
      // The operation itself is done; a file that didn't reload is caught by the outside watch.
      await this.#hooks.changed().catch(() => undefined);
    }
    return succeeded;
  }

  #failed(operation: string, error: GitError): void {
    if (error.kind === "cancelled") this.#tell("info", this.terms.cancelled(operation));
    else
      this.announce({ tone: "error", text: error.message, kind: error.kind, files: error.files });
  }

  #tell(tone: SyncNotice["tone"], text: string): void {
    this.announce({ tone, text, kind: null, files: [] });
  }

  #tellMerge(result: MergeResult, upToDate: string, merged: string): void {
    if (result.kind === "upToDate") return this.#tell("info", upToDate);
    if (result.kind === "merged") return this.#tell("ok", merged);
    const files = result.files ?? [];
    this.announce({
      tone: "error",
      text: this.terms.conflicts(files.length),
      kind: "unresolved",
      files,
    });
  }
}

/** The first provider that already keeps the folder, or the first one, to be offered. */
async function chooseProvider(
  registry: readonly ProviderEntry[],
  project: string,
): Promise<{ entry: ProviderEntry; managed: boolean }> {
  for (const entry of registry) {
    const detected = await entry.detect(project).catch(() => false);
    if (detected) return { entry, managed: true };
  }
  return { entry: registry[0], managed: false };
}
