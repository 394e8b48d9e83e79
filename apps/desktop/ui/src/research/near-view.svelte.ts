import type { Place } from "@/bridge/research";
import { untrack } from "svelte";
import { SvelteMap } from "svelte/reactivity";
import { CARD_WIDTH, grown, overlaps, type Heights, type Rect } from "./geometry";

/** How far around the view a card counts as near it, in world points: a column. */
export const NEAR_MARGIN = 248;

function sameCards(a: Map<string, boolean>, b: Map<string, boolean>): boolean {
  if (a.size !== b.size) return false;
  for (const id of a.keys()) if (!b.has(id)) return false;
  return true;
}

/**
 * Which cards lie in or near the view. Kept card by card, so that a camera move touches only the
 * tiles of the cards that come into or go out of it.
 */
export class NearView {
  // Made anew only when other cards are placed: all of them are then read again at once, where
  // adding them one by one would tell every reader of a card not yet in it of each one.
  #near = $state.raw(new SvelteMap<string, boolean>());
  /** The same, for comparing without listening. */
  #known = new Map<string, boolean>();

  has(id: string): boolean {
    return this.#near.get(id) ?? false;
  }

  /**
   * Takes in the places and the view as they are now; without a view no card is near. Each placed
   * card keeps its entry either way, so that the view coming or going tells only the cards near it.
   */
  update(places: Record<string, Place>, view: Rect | null, heights: Heights): void {
    const area = view && grown(view, NEAR_MARGIN);
    const now = new Map<string, boolean>();
    // Runs on every frame of a pan: no arrays made for the hundreds of places.
    for (const id in places) {
      const place = places[id]!;
      now.set(
        id,
        area !== null &&
          overlaps(area, { x: place.x, y: place.y, width: CARD_WIDTH, height: heights(id) }),
      );
    }
    const known = this.#known;
    this.#known = now;
    if (!sameCards(now, known)) {
      this.#near = new SvelteMap(now);
      return;
    }
    const near = untrack(() => this.#near);
    for (const [id, flag] of now) if (known.get(id) !== flag) near.set(id, flag);
  }
}
