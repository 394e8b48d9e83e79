import { historyService, type SnapshotReason } from "@/bridge/history";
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
    // The file itself is safe on disk; a version that could not be kept is not worth a dialog.
    void Promise.allSettled(texts.map((text) => this.snapshot(buffer, text, "save")));
  });

  constructor(project: string) {
    this.#project = project;
  }

  /** Keeps `text` as a version of the buffer's file, or rejects. */
  async snapshot(buffer: Buffer, text: string, reason: SnapshotReason): Promise<void> {
    const { path } = buffer;
    const contents = buffer.encode(text);
    await this.#queue.run(() => historyService.snapshot(this.#project, path, contents, reason));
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
}
