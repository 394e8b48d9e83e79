/** How many proposed cards the tidy panel lists at once, and adds on each frame after. */
export const LISTED_AT_ONCE = 60;

/**
 * How many cards of each proposal the panel lists while `listed` cards are listed in all: the
 * proposals' cards in their order, so that the panel fills from its top.
 */
export function listedCounts(proposals: readonly { cards: readonly string[] }[], listed: number) {
  let left = listed;
  return proposals.map(({ cards }) => {
    const count = Math.max(0, Math.min(cards.length, left));
    left -= count;
    return count;
  });
}
