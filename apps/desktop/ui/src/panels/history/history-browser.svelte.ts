import { SvelteMap } from "svelte/reactivity";
import { failureText } from "@/bridge/failure";
import { historyService, type Snapshot } from "@/bridge/history";
import { clamp } from "@/kit/numbers";
import type { Buffer } from "@/session/buffer.svelte";
import { restoreVersion, writeCopy } from "@/session/files/restore";
import type { Session } from "@/session/session.svelte";
import { compare, type Comparison } from "./comparison";

const STEPS: Record<string, number> = {
  ArrowDown: 1,
  ArrowUp: -1,
  PageDown: 10,
  PageUp: -10,
  End: Infinity,
  Home: -Infinity,
};

/**
 * Why the versions can't be listed, in the writer's words. A damaged index is set aside at the
 * next save; the reader's account of the damage helps nobody here.
 */
function listFailureText(failure: unknown): string {
  const text = failureText(failure);
  if (!/^The history index .* is damaged: /.test(text)) return text;
  return "The file history is damaged, so its versions can't be shown. The next save sets it aside and starts it afresh.";
}

/** The state of the history dialog for one file. */
export class HistoryBrowser {
  /** Newest first; null until listed. */
  versions = $state.raw<Snapshot[] | null>(null);
  listFailure = $state<string | null>(null);
  selected = $state.raw<Snapshot | null>(null);
  busy = $state(false);
  restoreFailure = $state<string | null>(null);

  readonly #session: Session;
  readonly #buffer: Buffer;
  readonly #texts = new SvelteMap<string, string>();
  #readFailure = $state<string | null>(null);

  /** The selected version's text, once it has been read. */
  readonly text = $derived(this.selected ? this.#texts.get(this.selected.id) : undefined);
  readonly comparison: Comparison = $derived.by(() => {
    if (this.text !== undefined) return compare(this.text, this.#currentText);
    const summary = this.selected
      ? (this.#readFailure ?? "Loading...")
      : "Pick a version on the left to compare it with the current text.";
    return { summary, rows: [] };
  });

  constructor(session: Session, buffer: Buffer) {
    this.#session = session;
    this.#buffer = buffer;
  }

  get canCopy(): boolean {
    return this.text !== undefined && !this.busy;
  }

  get canRestore(): boolean {
    return this.canCopy && this.text !== this.#currentText;
  }

  async load(): Promise<void> {
    try {
      // A save of the last two minutes may still be waiting to become a version.
      await this.#session.history.flush();
      this.versions = await historyService.list(this.#session.project.dir, this.#buffer.path);
    } catch (failure) {
      this.listFailure = listFailureText(failure);
    }
    if (this.versions?.length) await this.select(this.versions[0]);
  }

  async select(version: Snapshot): Promise<void> {
    this.selected = version;
    this.#readFailure = null;
    if (this.#texts.has(version.id)) return;
    try {
      this.#texts.set(version.id, await historyService.read(this.#session.project.dir, version.id));
    } catch (failure) {
      if (this.selected === version) this.#readFailure = failureText(failure);
    }
  }

  /** Answers whether `key` moves through the list. */
  move(key: string): boolean {
    const { versions, selected } = this;
    if (!(key in STEPS) || !versions || !selected) return false;
    const index = clamp(versions.indexOf(selected) + STEPS[key], 0, versions.length - 1);
    void this.select(versions[index]);
    return true;
  }

  /** Calls `onRestored` once the selected version is the file's text. */
  restore(onRestored: () => void): Promise<void> {
    return this.#attempt(
      "The current text couldn't be kept in the history, so nothing was restored. ",
      (text) => restoreVersion(this.#session, this.#buffer, text).then(onRestored),
    );
  }

  restoreCopy(onCopied: (path: string) => void): Promise<void> {
    return this.#attempt("Couldn't write the copy: ", (text) =>
      writeCopy(this.#session, this.#buffer.path, text).then(onCopied),
    );
  }

  /** Versions are stored with the file's own line endings. */
  get #currentText(): string {
    return this.#buffer.encode(this.#buffer.current);
  }

  async #attempt(excuse: string, work: (text: string) => Promise<void>): Promise<void> {
    if (this.text === undefined || this.busy) return;
    this.busy = true;
    this.restoreFailure = null;
    try {
      await work(this.text);
    } catch (failure) {
      this.restoreFailure = excuse + failureText(failure);
    } finally {
      this.busy = false;
    }
  }
}
