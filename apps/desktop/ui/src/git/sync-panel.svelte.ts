import type { Change, GitCommit } from "@/bridge/git";
import { gitFailure } from "@/bridge/failure";
import { SvelteMap, SvelteSet } from "svelte/reactivity";
import { mergeThree, mergeTwo } from "./line-merge";
import {
  canCommit,
  HISTORY_PAGE,
  mergeFiles,
  sortedChanges,
  type ConflictCount,
  type MergeFile,
} from "./panel";
import type { SyncTab } from "./summary";
import type { SyncStore } from "./sync-store.svelte";

export type OpenDialog =
  | { kind: "changes"; path: string | null }
  | { kind: "version"; commit: GitCommit }
  | { kind: "conflict"; path: string };

/** What the sync panel keeps while it is open; every operation goes to the store. */
export class SyncPanelState {
  readonly store: SyncStore;
  tab = $state<SyncTab>("changes");
  readonly excluded = new SvelteSet<string>();
  message = $state("");
  name = $state("");
  email = $state("");
  keepPdf = $state(false);
  serverUrl = $state("");
  branchName = $state("");
  mergeMessage = $state("");
  dialog = $state.raw<OpenDialog | null>(null);
  confirmingMerge = $state<string | null>(null);
  readonly conflictCounts = new SvelteMap<string, ConflictCount>();

  filter = $state<string | null>(null);
  commits = $state.raw<GitCommit[] | null>(null);
  moreHistory = $state(false);
  loadingHistory = $state(false);
  historyError = $state<string | null>(null);
  #historyRequest = 0;

  constructor(store: SyncStore) {
    this.store = store;
  }

  get sorted(): Change[] {
    return sortedChanges(this.store.changes);
  }

  get included(): Change[] {
    return this.sorted.filter((change) => !this.excluded.has(change.path));
  }

  get mergeFiles(): MergeFile[] {
    return this.store.status ? mergeFiles(this.store.status) : [];
  }

  get conflictsLeft(): boolean {
    return this.store.changes.some((change) => change.kind === "conflicted");
  }

  get canCommit(): boolean {
    const { store } = this;
    if (!store.provider) return false;
    return canCommit(store.provider, {
      busy: store.busy !== null,
      message: this.message,
      included: this.included.length,
      merging: store.merging,
      needsIdentity: store.needsIdentity,
    });
  }

  get canFinishMerge(): boolean {
    return !this.store.busy && !this.conflictsLeft && this.mergeMessage.trim() !== "";
  }

  include(path: string, included: boolean): void {
    if (included) this.excluded.delete(path);
    else this.excluded.add(path);
  }

  includeAll(included: boolean): void {
    if (included) this.excluded.clear();
    else for (const { path } of this.store.changes) this.excluded.add(path);
  }

  /** During a merge every changed file goes into the commit. */
  async commit(): Promise<void> {
    const { store } = this;
    const paths = (store.merging ? store.changes : this.included).map(({ path }) => path);
    if (await store.commit(this.message, paths)) this.message = "";
  }

  async finishMerge(): Promise<void> {
    const paths = this.store.changes.map(({ path }) => path);
    if (await this.store.commit(this.mergeMessage, paths)) this.mergeMessage = "";
  }

  async connect(): Promise<void> {
    if (await this.store.addRemote(this.serverUrl.trim())) this.serverUrl = "";
  }

  async createBranch(): Promise<void> {
    if (await this.store.createBranch(this.branchName)) this.branchName = "";
  }

  /** Asks for the first page again, or for the next one with `older`. */
  async loadHistory(older = false): Promise<void> {
    const provider = this.store.provider;
    if (!provider) return;
    const request = ++this.#historyRequest;
    const filter = this.filter;
    const skip = older ? (this.commits?.length ?? 0) : 0;
    if (!older) this.commits = null;
    this.loadingHistory = true;
    this.historyError = null;
    try {
      const page = await provider.history(filter, skip, HISTORY_PAGE);
      if (request !== this.#historyRequest) return;
      this.commits = older ? [...(this.commits ?? []), ...page] : page;
      this.moreHistory = page.length === HISTORY_PAGE;
    } catch (failure) {
      if (request === this.#historyRequest) this.historyError = gitFailure(failure).message;
    } finally {
      if (request === this.#historyRequest) this.loadingHistory = false;
    }
  }

  /** The panel loads the first page of the new filter's history, as it does for every filter. */
  setFilter(filter: string | null): void {
    this.filter = filter;
  }

  /** Works out how many conflicts each file holds, as the resolver would show them. */
  async countConflicts(paths: readonly string[]): Promise<void> {
    const provider = this.store.provider;
    if (!provider) return;
    await Promise.all(
      paths.map(async (path) => {
        try {
          const conflict = await provider.conflict(path);
          const { base, ours, theirs, kind } = conflict;
          const byLines =
            ours !== null && theirs !== null && (kind === "text" || kind === "bothAdded");
          if (!byLines) return this.conflictCounts.set(path, "choice");
          const merge = base === null ? mergeTwo(ours, theirs) : mergeThree(base, ours, theirs);
          this.conflictCounts.set(path, merge.conflicts);
        } catch {
          // The count stays unknown, and the row says "Conflicts".
          this.conflictCounts.delete(path);
        }
      }),
    );
  }

  open(dialog: OpenDialog | null): void {
    this.dialog = dialog;
    this.store.modal = dialog !== null;
  }
}
