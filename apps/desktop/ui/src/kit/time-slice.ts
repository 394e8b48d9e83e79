/** Resolves in a later turn of the event loop, once the task that asked has ended. */
export function nextTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve));
}

/** Lets long work on the page's one thread step aside, so that input and painting go on. */
export class TimeSlice {
  readonly #lengthMs: number;
  #start = performance.now();

  constructor(lengthMs: number) {
    this.#lengthMs = lengthMs;
  }

  /** Waits for one turn of the event loop and begins a new slice. */
  async pause(): Promise<void> {
    await nextTurn();
    this.#start = performance.now();
  }

  async pauseIfSpent(): Promise<void> {
    if (performance.now() - this.#start > this.#lengthMs) await this.pause();
  }
}
