import type { Place } from "@/bridge/research";
import { untrack } from "svelte";
import { CARD_WIDTH, grown, overlaps, type Heights, type Rect } from "./geometry";
import { NEAR_MARGIN } from "./near-view.svelte";

/** A change of up to this many cards is drawn at once; a bigger one this many a frame. */
export const MOVED_AT_ONCE = 100;

/**
 * The places the canvas draws its cards at. They follow the board's places; when a change moves
 * more cards than a frame can take (a tidy preview, its end, an undo of it), the cards in or near
 * the view move at once and the others, out of sight, a hundred a frame after. Cards that come or
 * go do so at once.
 */
export class DrawnPlaces {
  #places = $state.raw<Record<string, Place>>({});
  /** Whether cards out of sight are still on their way. */
  moving = $state(false);
  #target: Record<string, Place> = {};
  #frame: number | null = null;
  readonly #view: () => Rect;
  readonly #heights: Heights;

  constructor(view: () => Rect, heights: Heights) {
    this.#view = view;
    this.#heights = heights;
  }

  get places(): Record<string, Place> {
    return this.#places;
  }

  /** Takes in the places the board has now. */
  follow(target: Record<string, Place>): void {
    this.#target = target;
    if (this.#frame !== null) cancelAnimationFrame(this.#frame);
    this.#frame = null;
    untrack(() => this.#step(0));
  }

  /** Draws the moves near the view, and `far` others; cards come and go at once. */
  #step(far: number): void {
    const drawn = this.#places;
    const target = this.#target;
    const moved: string[] = [];
    for (const id in drawn) {
      if (Object.hasOwn(target, id) && drawn[id] !== target[id]) moved.push(id);
    }
    if (
      moved.length <= Math.max(far, MOVED_AT_ONCE) ||
      typeof requestAnimationFrame !== "function"
    ) {
      this.#finish();
      return;
    }
    const area = grown(this.#view(), NEAR_MARGIN);
    const seen = (place: Place, id: string) =>
      overlaps(area, { x: place.x, y: place.y, width: CARD_WIDTH, height: this.#heights(id) });
    // What comes, goes and stays is the target's; of the moves, only those near the view.
    const next = { ...target };
    let others = far;
    let left = 0;
    for (const id of moved) {
      const place = target[id]!;
      const from = drawn[id]!;
      if (seen(place, id) || seen(from, id)) continue;
      if (others > 0) others--;
      else {
        next[id] = from;
        left++;
      }
    }
    if (left === 0) {
      this.#finish();
      return;
    }
    this.#places = next;
    this.moving = true;
    this.#frame = requestAnimationFrame(() => {
      this.#frame = null;
      this.#step(MOVED_AT_ONCE);
    });
  }

  #finish(): void {
    this.#places = this.#target;
    this.moving = false;
  }

  dispose(): void {
    if (this.#frame !== null) cancelAnimationFrame(this.#frame);
    this.#frame = null;
  }
}
