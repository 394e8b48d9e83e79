import { gitFailure } from "@/bridge/failure";
import type { ConflictSide, GitConflict } from "@/bridge/git";
import { SvelteMap } from "svelte/reactivity";
import type { SyncHost } from "./host";
import {
  mergeLines,
  resolvedLines,
  resultText,
  type ConflictChunk,
  type Resolution,
} from "./line-merge";
import { hasConflictMarkers, lineMerge, nextOpen } from "./resolver";
import type { SyncProvider } from "./provider";

/** One file's conflicts and the choices made for them; nothing is kept when it closes unsaved. */
export class ConflictResolution {
  conflict = $state.raw<GitConflict | null>(null);
  loadError = $state<string | null>(null);
  readonly resolutions = new SvelteMap<number, Resolution>();
  current = $state(0);
  editing = $state<number | null>(null);
  editText = $state("");
  view = $state<"conflicts" | "preview">("conflicts");
  saving = $state(false);
  actionError = $state<string | null>(null);

  readonly merge = $derived(this.conflict ? lineMerge(this.conflict) : null);
  readonly conflicts: ConflictChunk[] = $derived(
    this.merge?.chunks.filter((chunk) => chunk.kind === "conflict") ?? [],
  );
  readonly result = $derived(this.merge ? resultText(this.merge, this.resolutions) : null);
  /** The working file was edited by hand after the merge began. */
  readonly editedSince = $derived(
    this.merge !== null &&
      this.conflict?.working != null &&
      !hasConflictMarkers(this.conflict.working),
  );

  readonly #path: string;
  readonly #provider: SyncProvider;
  readonly #host: SyncHost;

  constructor(path: string, provider: SyncProvider, host: SyncHost) {
    this.#path = path;
    this.#provider = provider;
    this.#host = host;
  }

  async load(): Promise<void> {
    try {
      this.conflict = await this.#provider.conflict(this.#path);
    } catch (failure) {
      this.loadError = gitFailure(failure).message;
    }
  }

  choose(id: number, resolution: Resolution): void {
    this.resolutions.set(id, resolution);
    this.editing = null;
    this.actionError = null;
    this.current = nextOpen(this.conflicts.length, id, (other) => !this.resolutions.has(other));
  }

  chooseAll(resolution: Resolution): void {
    for (const { id } of this.conflicts) this.resolutions.set(id, resolution);
    this.editing = null;
  }

  /** Opens the edit box with the present resolution, or with both versions, yours first. */
  edit(id: number): void {
    const chunk = this.conflicts[id];
    const resolution = this.resolutions.get(id);
    const lines = resolution ? resolvedLines(chunk, resolution) : [...chunk.ours, ...chunk.theirs];
    this.current = id;
    this.editing = id;
    this.editText = lines.join("\n");
  }

  useEdit(): void {
    if (this.editing === null) return;
    this.choose(this.editing, { kind: "edit", lines: mergeLines(this.editText) });
  }

  change(id: number): void {
    this.resolutions.delete(id);
    this.current = id;
  }

  step(by: number): void {
    this.current = Math.min(this.conflicts.length - 1, Math.max(0, this.current + by));
  }

  async save(): Promise<boolean> {
    const text = this.result;
    if (text === null || this.saving || !this.conflict) return false;
    return this.#settle(() =>
      this.#host.applyMerge(this.#path, text, this.conflict?.working ?? null),
    );
  }

  keep(side: ConflictSide): Promise<boolean> {
    return this.#settle(() => this.#host.resolveSide(this.#path, side));
  }

  async #settle(work: () => Promise<void>): Promise<boolean> {
    this.saving = true;
    this.actionError = null;
    try {
      await work();
      return true;
    } catch (failure) {
      this.actionError = gitFailure(failure).message;
      return false;
    } finally {
      this.saving = false;
    }
  }
}
