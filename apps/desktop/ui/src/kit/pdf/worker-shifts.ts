/** How a kind of worker is started and stopped. */
export interface ShiftHooks<Worker> {
  start(): Worker;
  stop(worker: Worker): void;
}

/** A document's claim on a worker, which it gives up once with `close`. */
export interface WorkerTurn<Worker> {
  worker: Worker;
  close(): void;
}

interface Shift<Worker> {
  worker: Worker;
  opened: number;
  open: number;
  replaced: boolean;
}

/**
 * Hands out a worker for each document, and a fresh one after every `perWorker` documents. The
 * next worker starts along with the last document of the one before, so that it has loaded by
 * the time it takes over; a replaced worker stops once the last of its documents is closed.
 */
export class WorkerShifts<Worker> {
  readonly #perWorker: number;
  readonly #hooks: ShiftHooks<Worker>;
  #current: Shift<Worker>;
  #next: Shift<Worker> | null = null;

  constructor(perWorker: number, hooks: ShiftHooks<Worker>) {
    this.#perWorker = perWorker;
    this.#hooks = hooks;
    this.#current = this.#start();
  }

  open(): WorkerTurn<Worker> {
    if (this.#current.opened >= this.#perWorker) {
      const replaced = this.#current;
      this.#current = this.#next ?? this.#start();
      this.#next = null;
      replaced.replaced = true;
      this.#stopWhenIdle(replaced);
    }
    const shift = this.#current;
    shift.opened++;
    shift.open++;
    if (shift.opened >= this.#perWorker) this.#next ??= this.#start();
    let closed = false;
    const close = () => {
      if (closed) return;
      closed = true;
      shift.open--;
      this.#stopWhenIdle(shift);
    };
    return { worker: shift.worker, close };
  }

  #start(): Shift<Worker> {
    return { worker: this.#hooks.start(), opened: 0, open: 0, replaced: false };
  }

  #stopWhenIdle(shift: Shift<Worker>): void {
    if (shift.replaced && shift.open === 0) this.#hooks.stop(shift.worker);
  }
}
