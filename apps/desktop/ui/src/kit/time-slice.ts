/** Resolves in a later turn of the event loop, once the task that asked has ended. */
export function nextTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve));
}

/**
 * Resolves once the task that asked has ended, and before the page is painted next: at the start
 * of the next frame, or in a later turn when that comes first (a hidden window paints no frames).
 */
export function beforePaint(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => resolve());
    setTimeout(resolve);
  });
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
