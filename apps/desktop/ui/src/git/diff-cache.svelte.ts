import { gitFailure } from "@/bridge/failure";
import type { FileDiff } from "@/bridge/git";
import { SvelteMap } from "svelte/reactivity";

/** Diffs loaded once per key for a dialog's life, and the messages of those that failed. */
export class DiffCache {
  readonly #diffs = new SvelteMap<string, FileDiff>();
  readonly #errors = new SvelteMap<string, string>();
  readonly #asked = new Set<string>();

  diff(key: string): FileDiff | undefined {
    return this.#diffs.get(key);
  }

  error(key: string): string | undefined {
    return this.#errors.get(key);
  }

  load(key: string, fetch: () => Promise<FileDiff>): void {
    if (this.#asked.has(key)) return;
    this.#asked.add(key);
    fetch().then(
      (diff) => this.#diffs.set(key, diff),
      (failure) => this.#errors.set(key, gitFailure(failure).message),
    );
  }

  drop(key: string): void {
    this.#asked.delete(key);
    this.#diffs.delete(key);
    this.#errors.delete(key);
  }
}
