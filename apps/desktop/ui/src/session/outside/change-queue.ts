import type { OutsideChange, ProjectChanges } from "@/bridge/watch";

export interface ChangeQueueOptions {
  /** Whether Orvu is itself changing the project, so that a batch would be half the story. */
  held(): boolean;
  /** Milliseconds between attempts while held. */
  retry: number;
  run(changes: OutsideChange[], repository: boolean): Promise<void>;
}

/** Collects outside changes and hands them on one batch at a time. */
export class ChangeQueue {
  readonly #options: ChangeQueueOptions;
  #changes: OutsideChange[] = [];
  #repository = false;
  #running = false;
  #disposed = false;
  #retry: ReturnType<typeof setTimeout> | undefined;

  constructor(options: ChangeQueueOptions) {
    this.#options = options;
  }

  get pending(): boolean {
    return this.#changes.length > 0 || this.#repository;
  }

  push({ changes, repository }: Omit<ProjectChanges, "project">): void {
    this.#changes = this.#changes.concat(changes);
    this.#repository ||= repository;
    void this.#drain();
  }

  dispose(): void {
    this.#disposed = true;
    this.#take();
    clearTimeout(this.#retry);
  }

  async #drain(): Promise<void> {
    if (this.#running || this.#disposed || !this.pending) return;
    clearTimeout(this.#retry);
    if (this.#options.held()) {
      this.#retry = setTimeout(() => this.#drain(), this.#options.retry);
      return;
    }
    this.#running = true;
    // A batch that fails must not keep the later ones back.
    await Promise.allSettled([this.#options.run(...this.#take())]);
    this.#running = false;
    await this.#drain();
  }

  #take(): [OutsideChange[], boolean] {
    const batch: [OutsideChange[], boolean] = [this.#changes, this.#repository];
    this.#changes = [];
    this.#repository = false;
    return batch;
  }
}
