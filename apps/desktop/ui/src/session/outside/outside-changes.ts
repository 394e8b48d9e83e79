import { failureText } from "@/bridge/failure";
import { watchProject, type OutsideChange } from "@/bridge/watch";
import { notices } from "@/kit/notices.svelte";
import { ChangeQueue } from "./change-queue";

const RETRY_MS = 300;

export type BatchListener = (changes: OutsideChange[], repository: boolean) => void;

/** Watches the project's folder and hands on what changed, except while Orvu is changing it. */
export class OutsideChanges {
  readonly #queue: ChangeQueue;
  readonly #listeners = new Set<BatchListener>();
  #holds = 0;
  #stopWatching: (() => void) | undefined;

  constructor(apply: (changes: OutsideChange[]) => Promise<void>) {
    this.#queue = new ChangeQueue({
      held: () => this.#holds > 0,
      retry: RETRY_MS,
      run: async (changes, repository) => {
        await apply(changes);
        for (const listener of this.#listeners) listener(changes, repository);
      },
    });
  }

  watch(project: string): void {
    this.#stopWatching = watchProject(
      project,
      (changes) => this.#queue.push(changes),
      // The project stays usable, since every save still looks at the disk before it writes; but
      // the writer no longer sees another program's edits come in, and must know that.
      (failure) =>
        notices.hint(
          "Orvu can't watch this project's folder, so changes that other programs make won't show.",
          `${failureText(failure).replace(/\.?$/, ".")} Open the project again to try once more.`,
        ),
    );
  }

  /** Holds outside changes back until `work` has ended. */
  async holdWhile<T>(work: () => Promise<T>): Promise<T> {
    this.#holds++;
    try {
      return await work();
    } finally {
      this.#holds--;
    }
  }

  /** Calls `listener` after the session has followed a batch. Answers the function that ends it. */
  onBatch(listener: BatchListener): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  dispose(): void {
    this.#stopWatching?.();
    this.#queue.dispose();
  }
}
