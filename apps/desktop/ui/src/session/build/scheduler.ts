export interface SchedulerOptions<Outcome> {
  /** The least time in milliseconds from one start to the next; read anew at every use. */
  delay(): number;
  /** How long a running build may hold a requested one back, in milliseconds. */
  patience?: number;
  run(): Promise<Outcome>;
  onStart(): void;
  /** Never called for a build older than one that was already delivered. */
  onResult(outcome: Outcome, isLatest: boolean): void;
  /** Called for the newest build only. */
  onError(error: unknown): void;
}

const DEFAULT_PATIENCE_MS = 1000;

/**
 * Decides when builds start. Waiting counts from the start of the previous build, not from the last
 * request: the first edit after a pause builds at once, and steady typing can't starve the preview.
 */
export class BuildScheduler<Outcome> {
  readonly #options: SchedulerOptions<Outcome>;
  #started = 0;
  #delivered = 0;
  #inFlight = 0;
  #lastStart = -Infinity;
  /** Set while a requested build waits, either for the delay or for a running build. */
  #timer: ReturnType<typeof setTimeout> | undefined;
  #waitsForRunningBuild = false;
  #disposed = false;

  constructor(options: SchedulerOptions<Outcome>) {
    this.#options = options;
  }

  /** Asks for a build soon. Further requests don't push it back. */
  schedule(): void {
    if (this.#disposed || this.#timer !== undefined) return;
    this.#waitsForRunningBuild = this.#inFlight > 0;
    const { delay, patience = DEFAULT_PATIENCE_MS } = this.#options;
    const gap = this.#waitsForRunningBuild ? patience : delay();
    const wait = this.#lastStart + gap - performance.now();
    if (wait <= 0 && !this.#waitsForRunningBuild) this.now();
    else this.#timer = setTimeout(() => this.now(), Math.max(0, wait));
  }

  /** Starts a build at once, even while another is running. */
  now(): void {
    if (this.#disposed) return;
    this.#stopWaiting();
    this.#lastStart = performance.now();
    this.#inFlight++;
    const number = ++this.#started;
    this.#options.onStart();
    this.#options.run().then(
      (outcome) => this.#answered(number, outcome),
      (error: unknown) => this.#failed(number, error),
    );
  }

  /** No callback runs after this. */
  dispose(): void {
    this.#disposed = true;
    this.#stopWaiting();
  }

  #answered(number: number, outcome: Outcome): void {
    this.#landed();
    if (this.#disposed || number <= this.#delivered) return;
    this.#delivered = number;
    this.#options.onResult(outcome, number === this.#started);
  }

  #failed(number: number, error: unknown): void {
    this.#landed();
    if (!this.#disposed && number === this.#started) this.#options.onError(error);
  }

  #landed(): void {
    this.#inFlight--;
    if (!this.#waitsForRunningBuild || this.#inFlight > 0) return;
    this.#stopWaiting();
    this.schedule();
  }

  #stopWaiting(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
    this.#waitsForRunningBuild = false;
  }
}
