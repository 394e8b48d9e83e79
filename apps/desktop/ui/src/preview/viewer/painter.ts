import { WorkerShifts, type WorkerTurn } from "@/kit/pdf/worker-shifts";
import type { PageAnswers, PageReply, PageRequest } from "./page-protocol";

type Asking = Extract<PageRequest, { id: number }>;
type AskingKind = Exclude<Asking["kind"], "cancel">;
type Fields<Kind extends AskingKind> = Omit<Extract<Asking, { kind: Kind }>, "kind" | "id">;

interface Waiting {
  /** The document asked about; an opening has none yet. */
  document: number | undefined;
  resolve(value: unknown): void;
  reject(failure: Error): void;
}

/**
 * A painting worker keeps some of every document it has opened, as pdf.js's own does, so that
 * hundreds of rebuilds would let it grow; a fresh one takes over after this many documents.
 */
const DOCUMENTS_PER_WORKER = 10;

/**
 * The page's side of the painting workers, the first of which starts when the first document
 * opens. Every call answers in a later task, as a message; a cancelled painting rejects.
 */
class Painter {
  #shifts: WorkerShifts<Worker> | null = null;
  /** The worker of each open document, by the id of the message that opened it. */
  readonly #turns = new Map<number, WorkerTurn<Worker>>();
  #ids = 0;
  readonly #waiting = new Map<number, Waiting>();

  ask<Kind extends AskingKind>(
    kind: Kind,
    fields: Fields<Kind>,
    { signal, moved = [] }: { signal?: AbortSignal; moved?: Transferable[] } = {},
  ): Promise<PageAnswers[Kind]> & { id: number } {
    const id = ++this.#ids;
    const { document } = fields as { document?: number };
    const turn = document === undefined ? this.#open(id) : this.#turns.get(document);
    const answer = new Promise<PageAnswers[Kind]>((resolve, reject) => {
      signal?.throwIfAborted();
      if (!turn) throw new Error("The PDF was closed.");
      this.#waiting.set(id, { document, resolve: resolve as (value: unknown) => void, reject });
      const message = { kind, id, ...fields } as unknown as PageRequest;
      turn.worker.postMessage(message, moved);
      signal?.addEventListener("abort", () => {
        if (!this.#waiting.has(id)) return;
        this.#waiting.delete(id);
        turn.worker.postMessage({ kind: "cancel", id } satisfies PageRequest);
        reject(signal.reason as Error);
      });
    });
    // A document that didn't open holds no worker.
    if (kind === "open") answer.catch(() => this.#close(id));
    return Object.assign(answer, { id });
  }

  tell(message: Extract<PageRequest, { kind: "cleanup" | "close" }>): void {
    this.#turns.get(message.document)?.worker.postMessage(message);
    if (message.kind === "close") this.#close(message.document);
  }

  #open(id: number): WorkerTurn<Worker> {
    this.#shifts ??= new WorkerShifts(DOCUMENTS_PER_WORKER, {
      start: () => this.#start(),
      stop: (worker) => worker.terminate(),
    });
    const turn = this.#shifts.open();
    this.#turns.set(id, turn);
    return turn;
  }

  #close(document: number): void {
    // pdf.js never settles some questions about a document destroyed meanwhile, such as its
    // operations or fonts, and a worker that has no open documents left is stopped: whatever
    // still waits for an answer about the document would wait, and be kept, forever.
    for (const [id, waiting] of this.#waiting) {
      if (waiting.document !== document) continue;
      this.#waiting.delete(id);
      waiting.reject(new Error("The PDF was closed."));
    }
    this.#turns.get(document)?.close();
    this.#turns.delete(document);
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
    // A worker that died takes its documents along; whatever waited for it fails.
    worker.onerror = () => {
      for (const { reject } of this.#waiting.values())
        reject(new Error("The PDF painter stopped."));
      this.#waiting.clear();
    };
    return worker;
  }
}

export const painter = new Painter();
