/** Limits how often each file's saves become versions: at once, then once per `interval`. */
export class HistoryThrottle<File> {
  readonly #interval: number;
  readonly #take: (file: File, first: boolean) => void;
  readonly #takenAt = new Map<File, number>();
  readonly #timers = new Map<File, ReturnType<typeof setTimeout>>();

  constructor(interval: number, take: (file: File, first: boolean) => void) {
    this.#interval = interval;
    this.#take = take;
  }

  record(file: File): void {
    const wait = (this.#takenAt.get(file) ?? -Infinity) + this.#interval - Date.now();
    if (wait <= 0) this.#takeNow(file);
    else if (!this.#timers.has(file)) {
      const timer = setTimeout(() => this.#takeNow(file), wait);
      this.#timers.set(file, timer);
    }
  }

  /** Takes those of `files` that wait for their turn; by default all. */
  flush(files: Iterable<File> = this.#timers.keys()): void {
    for (const file of [...files]) if (this.#timers.has(file)) this.#takeNow(file);
  }

  dispose(): void {
    for (const timer of this.#timers.values()) clearTimeout(timer);
    this.#timers.clear();
  }

  #takeNow(file: File): void {
    clearTimeout(this.#timers.get(file));
    this.#timers.delete(file);
    const first = !this.#takenAt.has(file);
    this.#takenAt.set(file, Date.now());
    this.#take(file, first);
  }
}
