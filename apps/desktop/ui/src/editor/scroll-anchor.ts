import type { StateEffect } from "@codemirror/state";
import { EditorView, type ViewUpdate } from "@codemirror/view";
import { clamp } from "@/kit/numbers";
import { jumpedTo } from "./flash";

/** Block widgets go on changing their heights for about this long after a switch of mode. */
const SETTLING_MS = 900;
/** How far the anchor may stand from its place, as scrolling goes by whole pixels. */
const TOLERANCE = 1;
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
  /** The anchor last restored, which a later switch from the same place goes on keeping. */
  #placed: Anchor | null = null;
  #frame = 0;
  #deadline = 0;

  constructor(main: EditorView) {
    this.#main = main;
    for (const type of INTERRUPTIONS) {
      main.scrollDOM.addEventListener(type, () => this.release(), { passive: true });
    }
  }

  /**
   * The reader's place for a new switch, given `anchor` where the text stands now: the place
   * that the last switch kept when this is the same one, still held or standing within a pixel
   * of it. Taken anew from the drawn text, the place would move by the pixel that scrolling
   * rounds to with every switch, and the text creep down the screen.
   */
  placeOf(anchor: Anchor): Anchor {
    const placed = this.#placed;
    if (placed?.view !== anchor.view || placed.position !== anchor.position) return anchor;
    const standing = Math.abs(anchor.offset - placed.offset) <= TOLERANCE;
    return this.#anchor === placed || standing ? placed : anchor;
  }

  /**
   * Scrolls the anchor to its offset, unless the view is `scrolled` there already, and with
   * `settle` holds it there until the layout has come to rest: while `drawing` says that more
   * of the text is still to be drawn, and for a while after that and after the heights last
   * changed, which a loaded machine draws and measures late. A wheel, a press, a cursor move or
   * an edit lets it go at once, and so does a jump in any editor.
   */
  restore(
    anchor: Anchor,
    { settle = false, scrolled = false, drawing = () => false }: RestoreOptions = {},
  ): void {
    this.release();
    this.#placed = anchor;
    if (!scrolled) scrollToOffset(anchor);
    if (!settle) return;
    this.#anchor = anchor;
    this.#deadline = performance.now() + SETTLING_MS;
    let frameAt = performance.now();
    const hold = () => {
      if (drawing()) this.#settleLater();
      // Let go only when a whole frame has passed the deadline unchanged: a frame that comes
      // late on a loaded machine has yet to measure the heights drawn before it.
      else if (frameAt > this.#deadline) return this.release();
      frameAt = performance.now();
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
    // A jump goes elsewhere whichever editor it lands in, as the main one to a line of an included file.
    const jumped = update.transactions.some((transaction) => transaction.annotation(jumpedTo));
    if (jumped) this.release();
    else if (update.view === this.#anchor.view && (update.docChanged || userActed)) this.release();
    else if (update.view === this.#main && (update.geometryChanged || update.heightChanged)) {
      this.#settleLater();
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

  #settleLater(): void {
    this.#deadline = Math.max(this.#deadline, performance.now() + SETTLING_MS);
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
    if (Math.abs(drift) > TOLERANCE) this.#main.scrollDOM.scrollTop += drift;
  }
}

export interface RestoreOptions {
  settle?: boolean;
  scrolled?: boolean;
  drawing?: () => boolean;
}

/** What scrolls the anchor's view to put the anchor at its offset. */
export function scrollEffect({ position, offset }: Anchor): StateEffect<unknown> {
  return EditorView.scrollIntoView(position, { y: "start", yMargin: offset });
}

export function scrollToOffset(anchor: Anchor): void {
  anchor.view.dispatch({ effects: scrollEffect(anchor) });
}
