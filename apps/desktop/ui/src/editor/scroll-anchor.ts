import type { StateEffect } from "@codemirror/state";
import { EditorView, type ViewUpdate } from "@codemirror/view";
import { clamp } from "@/kit/numbers";

/** Block widgets keep changing their heights for about this long after a switch of mode. */
const SETTLING_MS = 900;
const INTERRUPTIONS = ["wheel", "pointerdown", "touchstart"] as const;

/** A position in some editor, and its distance from the top of the main editor's scroller. */
export interface Anchor {
  view: EditorView;
  position: number;
  offset: number;
}

/** The reader's place: `position` in `view` when it is on screen, else the topmost line. */
export function takeAnchor(main: EditorView, view: EditorView, position: number): Anchor {
  const frame = main.scrollDOM.getBoundingClientRect();
  const spot = view.coordsAtPos(position);
  if (spot && spot.bottom > frame.top && spot.top < frame.bottom) {
    const lowest = frame.height - (spot.bottom - spot.top);
    return { view, position, offset: clamp(spot.top - frame.top, 0, lowest) };
  }
  const topLine = main.lineBlockAtHeight(frame.top - main.documentTop);
  return { view: main, position: topLine.from, offset: 0 };
}

/** Keeps an anchor where it is on screen while the editor changes its layout around it. */
export class ScrollKeeper {
  readonly #main: EditorView;
  #anchor: Anchor | null = null;
  #frame = 0;

  constructor(main: EditorView) {
    this.#main = main;
    for (const type of INTERRUPTIONS) {
      main.scrollDOM.addEventListener(type, () => this.release(), { passive: true });
    }
  }

  /**
   * Scrolls the anchor to its offset, unless the view is `scrolled` there already, and with
   * `settle` holds it there for a while.
   */
  restore(anchor: Anchor, settle: boolean, scrolled = false): void {
    this.release();
    if (!scrolled) scrollToOffset(anchor);
    if (!settle) return;
    this.#anchor = anchor;
    const deadline = performance.now() + SETTLING_MS;
    const hold = () => {
      if (performance.now() > deadline) return this.release();
      this.#frame = requestAnimationFrame(hold);
      this.#correct();
    };
    this.#frame = requestAnimationFrame(hold);
  }

  /** Hears the updates of every editor. */
  follow(update: ViewUpdate): void {
    if (!this.#anchor) return;
    const userActed = update.transactions.some((transaction) =>
      ["select", "input", "delete"].some((event) => transaction.isUserEvent(event)),
    );
    if (update.view === this.#anchor.view && (update.docChanged || userActed)) this.release();
    else if (update.view === this.#main && (update.geometryChanged || update.heightChanged)) {
      // With the editor's own reads: reading right after the update would lay the new content
      // out an extra time. An anchor out of the drawn lines waits for the next frame's turn.
      this.#main.requestMeasure({
        key: this,
        read: () => this.#drift(),
        write: (drift) => {
          if (drift !== null) this.#scrollBy(drift);
        },
      });
    }
  }

  release(): void {
    cancelAnimationFrame(this.#frame);
    this.#anchor = null;
  }

  #correct(): void {
    const drift = this.#drift();
    if (drift !== null) this.#scrollBy(drift);
    else if (this.#anchor) scrollToOffset(this.#anchor);
  }

  /** How far the anchor is from its place; null when it is out of the drawn lines. */
  #drift(): number | null {
    if (!this.#anchor?.view.dom.isConnected) return 0;
    const { view, position, offset } = this.#anchor;
    const spot = view.coordsAtPos(position);
    if (!spot) return null;
    return spot.top - this.#main.scrollDOM.getBoundingClientRect().top - offset;
  }

  #scrollBy(drift: number): void {
    if (Math.abs(drift) > 1) this.#main.scrollDOM.scrollTop += drift;
  }
}

/** What scrolls the anchor's view to put the anchor at its offset. */
export function scrollEffect({ position, offset }: Anchor): StateEffect<unknown> {
  return EditorView.scrollIntoView(position, { y: "start", yMargin: offset });
}

export function scrollToOffset(anchor: Anchor): void {
  anchor.view.dispatch({ effects: scrollEffect(anchor) });
}
