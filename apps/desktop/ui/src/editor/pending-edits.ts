/**
 * The widgets, and the panels beside the editor, that hold typed text not yet written to the
 * document or to its file. A widget joins while it holds such text and leaves once it is written;
 * `flush` has every one hand it over, so that closing the project or quitting, by whatever way,
 * finds all of it written.
 */
import type { EditorView } from "@codemirror/view";
import { editorHost } from "./context";

export type HandOver = () => unknown;

/** How often a flush asks round again: a widget whose every write has it join anew ends there. */
const FLUSH_ROUNDS = 8;

export class PendingEdits {
  readonly #writers = new Set<HandOver>();
  /** For each flush under way, the writers asked since they last joined. */
  readonly #flushes = new Set<Set<HandOver>>();

  /**
   * Has every widget write what it holds, and waits for the writes; one failing stops no other.
   * One that joins meanwhile, as a field's write may have the view around it do, is asked too, and
   * so is one that joins again once asked, up to `FLUSH_ROUNDS` rounds, so that no close waits
   * for ever. One that is still there after its write is not asked twice.
   */
  async flush(): Promise<void> {
    const asked = new Set<HandOver>();
    const unasked = () => [...this.#writers].filter((handOver) => !asked.has(handOver));
    this.#flushes.add(asked);
    try {
      for (let round = 0, writers = unasked(); writers.length > 0; writers = unasked()) {
        if (round++ === FLUSH_ROUNDS) {
          console.error("Widgets went on holding text while it was written", writers.length);
          return;
        }
        for (const handOver of writers) asked.add(handOver);
        const results = await Promise.allSettled(writers.map(async (handOver) => handOver()));
        for (const result of results) {
          if (result.status === "rejected") {
            console.error("A widget could not write its text", result.reason);
          }
        }
      }
    } finally {
      this.#flushes.delete(asked);
    }
  }

  /** Joins while typed text waits; joining again changes nothing but to have a flush ask again. */
  hold(handOver: HandOver): void {
    this.#writers.add(handOver);
    for (const asked of this.#flushes) asked.delete(handOver);
  }

  /** Leaves once the text is written, or the widget is gone. */
  release(handOver: HandOver): void {
    this.#writers.delete(handOver);
  }
}

/**
 * Has a widget that writes what was typed into `root` once the focus leaves it write it also when
 * the project closes with the focus still inside. `write` writes what the widget holds, when that
 * changed anything. Answers what has the widget wait as typing into it does, for a change made
 * otherwise, such as a choice from a list.
 */
export function writtenOnClose(view: EditorView, root: HTMLElement, write: () => void): () => void {
  return heldUntilLeft(() => view.state.facet(editorHost)?.pendingEdits, root, write);
}

/** As `writtenOnClose`, for a widget handed the editor's `PendingEdits` rather than its view. */
export function heldUntilLeft(
  edits: () => PendingEdits | undefined,
  root: HTMLElement,
  write: () => void,
): () => void {
  const handOver = () => {
    edits()?.release(handOver);
    if (root.isConnected) write();
  };
  const hold = () => edits()?.hold(handOver);
  root.addEventListener("input", hold);
  // The widget writes, and so holds nothing, once the focus has gone from all of it.
  root.addEventListener("focusout", ({ relatedTarget }) => {
    if (!(relatedTarget instanceof Node && root.contains(relatedTarget)))
      edits()?.release(handOver);
  });
  return hold;
}
