/**
 * Questions asked of one worker for the whole page, each answered by the reply that carries its id.
 * The worker starts with the first question; where workers can't run, or once the worker has
 * failed, every answer is null and the caller reads on the page itself.
 */
export class WorkerRequests<Message extends object, Reply extends { id: number }> {
  #worker: Worker | null | undefined;
  #lastId = 0;
  readonly #waiting = new Map<number, (reply: Reply | null) => void>();

  /** `start` makes the worker; it names the worker's module itself, so that the bundler finds it. */
  constructor(readonly start: () => Worker) {}

  /** The running worker, started if need be; null where none can run. */
  port(): Worker | null {
    if (this.#worker !== undefined) return this.#worker;
    if (typeof Worker !== "function") return (this.#worker = null);
    const worker = this.start();
    worker.onmessage = ({ data }: MessageEvent<Reply>) => {
      this.#waiting.get(data.id)?.(data);
      this.#waiting.delete(data.id);
    };
    worker.onerror = () => {
      // The page reads for itself from now on.
      worker.terminate();
      this.#worker = null;
      for (const answer of this.#waiting.values()) answer(null);
      this.#waiting.clear();
    };
    return (this.#worker = worker);
  }

  /** Sends `message` with an id of its own; null where there is no worker or it failed meanwhile. */
  ask(message: Message): Promise<Reply | null> {
    const port = this.port();
    if (!port) return Promise.resolve(null);
    const id = ++this.#lastId;
    return new Promise((resolve) => {
      this.#waiting.set(id, resolve);
      port.postMessage({ ...message, id });
    });
  }
}
