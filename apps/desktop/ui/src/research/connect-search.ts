import type { CardEntry } from "@/bridge/research";
import { cardKind, cardTitle } from "./card-labels";

/** At most this many cards are listed. */
export const CONNECT_LIMIT = 80;

/**
 * The cards that match every word of `query`, best first: a title that starts with a word
 * scores 4, a word of the title that does 3, a title that holds it 2, the rest of the card 1.
 */
export function rankCards(cards: readonly CardEntry[], query: string): CardEntry[] {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return cards.slice(0, CONNECT_LIMIT);
  const scored: { card: CardEntry; score: number; index: number }[] = [];
  cards.forEach((card, index) => {
    const title = cardTitle(card).toLowerCase();
    const titleWords = title.split(/\s+/);
    const other = [
      card.site,
      card.description,
      card.url,
      card.note,
      card.quote,
      ...card.topics,
      cardKind(card),
    ]
      .filter(Boolean)
      .join(" ")
      .toLowerCase();
    let score = 0;
    for (const word of words) {
      if (title.startsWith(word)) score += 4;
      else if (titleWords.some((part) => part.startsWith(word))) score += 3;
      else if (title.includes(word)) score += 2;
      else if (other.includes(word)) score += 1;
      else return;
    }
    scored.push({ card, score, index });
  });
  return scored
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .slice(0, CONNECT_LIMIT)
    .map(({ card }) => card);
}
