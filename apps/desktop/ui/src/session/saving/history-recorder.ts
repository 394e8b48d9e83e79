import { failureText } from "@/bridge/failure";
import { historyService, type SnapshotReason } from "@/bridge/history";
import { notices } from "@/kit/notices.svelte";
import type { Buffer } from "../buffer.svelte";
import { HistoryThrottle } from "./history-throttle";
import { SerialQueue } from "./serial-queue";

const SAVE_INTERVAL_MS = 120_000;

/** Writes versions into the project's history, in the order they were asked for. */
export class HistoryRecorder {
  readonly #project: string;
  readonly #queue = new SerialQueue();
  readonly #throttle = new HistoryThrottle<Buffer>(SAVE_INTERVAL_MS, (buffer, first) => {
    const texts = first ? [buffer.firstVersion, buffer.saved] : [buffer.saved];
    for (const text of texts) {
      // The file itself is safe on disk: a notice says what the history lacks, and no dialog.
      this.snapshot(buffer, text, "save").catch((failure: unknown) =>
        this.#unkept(buffer, failure),
      );
    }
  });
  /** Whether the writer knows that versions go unkept, until one is kept again. */
  #toldUnkept = false;

  constructor(project: string) {
    this.#project = project;
  }

  /** Keeps `text` as a version of the buffer's file, or rejects. */
  async snapshot(buffer: Buffer, text: string, reason: SnapshotReason): Promise<void> {
    const { path } = buffer;
    const contents = buffer.encode(text);
    const kept = await this.#queue.run(() =>
      historyService.snapshot(this.#project, path, contents, reason),
    );
    this.#toldUnkept = false;
    if (kept.setAside) {
      notices.hint(
        "The file history was damaged, so Orvu started it afresh.",
        `The versions kept before can't be shown. Their texts are in ${kept.setAside}.`,
      );
    }
  }

  /** The buffer was written: its saved text becomes a version, now or within two minutes. */
  saved(buffer: Buffer): void {
    this.#throttle.record(buffer);
  }

  /** Records the version that waits for its turn. Call it before the saved text is replaced. */
  settle(buffer: Buffer): void {
    this.#throttle.flush([buffer]);
  }

  /** Records every version that waits, and resolves once all are stored. */
  flush(): Promise<void> {
    this.#throttle.flush();
    return this.#queue.idle();
  }

  dispose(): void {
    this.#throttle.dispose();
  }

  #unkept({ path }: Buffer, failure: unknown): void {
    if (this.#toldUnkept) return;
    this.#toldUnkept = true;
    notices.hint(
      `Orvu couldn't keep a version of ${path} in the file history.`,
      `${failureText(failure).replace(/\.?$/, ".")} The file itself is saved.`,
    );
  }
}
