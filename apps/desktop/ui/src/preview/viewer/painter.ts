import type { PageAnswers, PageReply, PageRequest } from "./page-protocol";

type Asking = Extract<PageRequest, { id: number }>;
type AskingKind = Exclude<Asking["kind"], "cancel">;
type Fields<Kind extends AskingKind> = Omit<Extract<Asking, { kind: Kind }>, "kind" | "id">;

interface Waiting {
  resolve(value: unknown): void;
  reject(failure: Error): void;
}

/**
 * The page's side of the painting worker: one worker for all documents, started when the first
 * one opens. Every call answers in a later task, as a message; a cancelled painting rejects.
 */
class Painter {
  #worker: Worker | null = null;
  #ids = 0;
  readonly #waiting = new Map<number, Waiting>();

  ask<Kind extends AskingKind>(
    kind: Kind,
    fields: Fields<Kind>,
    { signal, moved = [] }: { signal?: AbortSignal; moved?: Transferable[] } = {},
  ): Promise<PageAnswers[Kind]> & { id: number } {
    const id = ++this.#ids;
    const answer = new Promise<PageAnswers[Kind]>((resolve, reject) => {
      signal?.throwIfAborted();
      this.#waiting.set(id, { resolve: resolve as (value: unknown) => void, reject });
      this.#post({ kind, id, ...fields } as unknown as PageRequest, moved);
      signal?.addEventListener("abort", () => {
        if (!this.#waiting.has(id)) return;
        this.#waiting.delete(id);
        this.#post({ kind: "cancel", id });
        reject(signal.reason as Error);
      });
    });
    return Object.assign(answer, { id });
  }

  tell(message: Extract<PageRequest, { kind: "cleanup" | "close" }>): void {
    this.#post(message);
  }

  #post(message: PageRequest, moved: Transferable[] = []): void {
    this.#worker ??= this.#start();
    this.#worker.postMessage(message, moved);
  }

  #start(): Worker {
    const worker = new Worker(new URL("./page.worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = ({ data }: MessageEvent<PageReply | { sourceName?: string }>) => {
      if (!("id" in data)) return;
      const waiting = this.#waiting.get(data.id);
      this.#waiting.delete(data.id);
      if (!waiting) {
        // Cancelled meanwhile: a picture that nobody takes is let go at once.
        if ("value" in data && data.value instanceof ImageBitmap) data.value.close();
        return;
      }
      if ("failure" in data) waiting.reject(new Error(data.failure));
      else waiting.resolve(data.value);
    };
    // A worker that died takes its documents along; the next document starts another.
    worker.onerror = () => {
      if (this.#worker === worker) this.#worker = null;
      worker.terminate();
      for (const { reject } of this.#waiting.values())
        reject(new Error("The PDF painter stopped."));
      this.#waiting.clear();
    };
    return worker;
  }
}

export const painter = new Painter();
