import type { CardEntry, Placement } from "@/bridge/research";
import { boardBounds, cardRect, overlaps, type Heights, type Rect } from "./geometry";

/**
 * How many placed cards the board names as outside `view`: all of them when none of them is in
 * it, else none, so that the way back shows only when the view has lost every card.
 */
export function cardsOutsideView(
  cards: readonly CardEntry[],
  placed: Placement,
  view: Rect,
  heights: Heights,
): number {
  const rects = cards.flatMap((card) => cardRect(placed, card.id, heights) ?? []);
  const seen = rects.some((rect) => overlaps(view, rect));
  return seen || !boardBounds(placed, heights) ? 0 : rects.length;
}
