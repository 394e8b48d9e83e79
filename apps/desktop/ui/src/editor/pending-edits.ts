/**
 * The widgets that hold typed text not yet written to the document or to its file. A widget joins
 * while it holds such text and leaves once it is written; `flush` has every one hand it over, so
 * that closing the project or quitting, by whatever way, finds all of it written.
 */
export type HandOver = () => unknown;

export class PendingEdits {
  readonly #writers = new Set<HandOver>();

  /** Has every widget write what it holds, and waits for the writes; one failing stops no other. */
  async flush(): Promise<void> {
    const writers = [...this.#writers];
    const results = await Promise.allSettled(writers.map(async (handOver) => handOver()));
    for (const result of results) {
      if (result.status === "rejected") {
        console.error("A widget could not write its text", result.reason);
      }
    }
  }

  /** Joins while typed text waits; joining again changes nothing. */
  hold(handOver: HandOver): void {
    this.#writers.add(handOver);
  }

  /** Leaves once the text is written, or the widget is gone. */
  release(handOver: HandOver): void {
    this.#writers.delete(handOver);
  }
}

