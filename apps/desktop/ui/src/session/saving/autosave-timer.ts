import type { SerialQueue } from "./serial-queue";

export interface AutosaveOptions {
  /** Milliseconds from the last edit to the save. */
  delay: number;
  enabled(): boolean;
  /** Reports its failures itself. */
  save(): Promise<void>;
  /** Saves take their turn here, so they overlap neither each other nor a reload. */
  queue: SerialQueue;
}

/** Saves once the edits pause. At most one save waits behind a running one. */
export class AutosaveTimer {
  readonly #options: AutosaveOptions;
  #timer: ReturnType<typeof setTimeout> | undefined;
  #waiting: Promise<void> | undefined;

  constructor(options: AutosaveOptions) {
    this.#options = options;
  }

  get pending(): boolean {
    return this.#timer !== undefined;
  }

  touch(): void {
    this.cancel();
    if (this.#options.enabled()) this.#timer = setTimeout(() => this.flush(), this.#options.delay);
  }

  cancel(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
  }

  /** Saves now, even when autosave is off. Never rejects. */
  flush(): Promise<void> {
    this.cancel();
    this.#waiting ??= this.#options.queue.run(async () => {
      this.#waiting = undefined;
      await Promise.allSettled([this.#options.save()]);
    });
    return this.#waiting;
  }
}
