/**
 * The widgets that hold typed text not yet written to the document or to its file. A widget joins
 * while it holds such text and leaves once it is written; `flush` has every one hand it over, so
 * that closing the project or quitting, by whatever way, finds all of it written.
 */
import type { EditorView } from "@codemirror/view";
import { editorHost } from "./context";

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

/**
 * Has a field that writes its text when it loses the focus write it also when the project closes
 * with the focus still in it. `write` writes what the field holds, when that changed anything.
 */
export function writtenOnClose(view: EditorView, field: HTMLElement, write: () => void): void {
  const edits = () => view.state.facet(editorHost)?.pendingEdits;
  const handOver = () => {
    edits()?.release(handOver);
    if (field.isConnected) write();
  };
  field.addEventListener("input", () => edits()?.hold(handOver));
  field.addEventListener("blur", () => edits()?.release(handOver));
}
