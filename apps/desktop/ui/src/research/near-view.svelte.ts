import type { Place } from "@/bridge/research";
import { SvelteMap } from "svelte/reactivity";
import { CARD_WIDTH, grown, overlaps, type Heights, type Rect } from "./geometry";

/** How far around the view a card counts as near it, in world points: a column. */
const MARGIN = 248;

/**
 * Which cards lie in or near the view. Kept card by card, so that a camera move touches only the
 * tiles of the cards that come into or go out of it.
 */
export class NearView {
  readonly #near = new SvelteMap<string, boolean>();
  /** The same, for comparing without listening. */
  readonly #known = new Map<string, boolean>();

  has(id: string): boolean {
    return this.#near.get(id) ?? false;
  }

  /** Takes in the places and the view as they are now. */
  update(places: Record<string, Place>, view: Rect, heights: Heights): void {
    const area = grown(view, MARGIN);
    // Runs on every frame of a pan: no arrays made for the hundreds of places.
    for (const id in places) {
      const place = places[id]!;
      const rect = { x: place.x, y: place.y, width: CARD_WIDTH, height: heights(id) };
      const near = overlaps(area, rect);
      if (this.#known.get(id) === near) continue;
      this.#known.set(id, near);
      this.#near.set(id, near);
    }
    for (const id of this.#known.keys()) {
      if (places[id]) continue;
      this.#known.delete(id);
      this.#near.delete(id);
    }
  }
}
