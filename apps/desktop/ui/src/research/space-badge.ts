// Which cards of the shown space also lie in the other one: a project's and the library.
import type { CardEntry } from "@/bridge/research";
import type { ResearchStore } from "./store.svelte";

/** A project's card names its copy in the library; the library's copy names nothing back. */
export function inOtherSpace(
  card: CardEntry,
  shown: ResearchStore,
  other: ResearchStore | null,
): boolean {
  if (!other) return false;
  return shown.library
    ? other.cards.some((mine) => mine.library === card.id)
    : Boolean(card.library && other.card(card.library));
}

/** The badge of a card that lies in both spaces. */
export function spaceBadge(
  card: CardEntry,
  shown: ResearchStore,
  other: ResearchStore | null,
): string | null {
  if (!inOtherSpace(card, shown, other)) return null;
  return shown.library ? "In this project" : "In the library";
}

export const otherSpaceName = (shown: ResearchStore) =>
  shown.library ? "this project" : "the library";
