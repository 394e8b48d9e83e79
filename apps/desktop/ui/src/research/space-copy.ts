import { researchService, type CardEntry } from "@/bridge/research";
import { notices } from "@/kit/notices.svelte";
import { cardTitle } from "./card-labels";
import type { ResearchStore } from "./store.svelte";

const errorText = (error: unknown) =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

const cut = (text: string) => (text.length > 48 ? `${text.slice(0, 47)}...` : text);

/**
 * Copies cards from one space into the other, one after the other, and says how it went.
 * `show` switches the view to the target and focuses a card.
 */
export async function copyBetweenSpaces(
  cards: readonly CardEntry[],
  from: ResearchStore,
  to: ResearchStore,
  origin: string,
  show: (id: string) => void,
): Promise<void> {
  const where = to.library ? "the library" : "this project";
  const added: CardEntry[] = [];
  const existing: CardEntry[] = [];
  let failure: unknown = null;
  for (const card of cards) {
    try {
      const copied = await researchService.copy(from.project, card.path, to.project, origin);
      to.receive(copied.card);
      if (JSON.stringify(copied.source) !== JSON.stringify(card)) from.receive(copied.source);
      (copied.existed ? existing : added).push(copied.card);
    } catch (error) {
      failure = error;
    }
  }
  if (added.length === 0 && existing.length === 0) {
    notices.show(
      cards.length === 1
        ? `Couldn't add the card to ${where}`
        : `Couldn't add the cards to ${where}`,
      { detail: errorText(failure) },
    );
    return;
  }
  if (added.length === 0) {
    notices.show(
      existing.length === 1
        ? `Already in ${where}`
        : `Those ${existing.length} cards are already in ${where}`,
    );
    return;
  }
  const first = added[0]!;
  const text =
    added.length === 1
      ? `Added "${cut(cardTitle(first))}" to ${where}`
      : `Added ${added.length} cards to ${where}`;
  const detail =
    existing.length > 0
      ? `${existing.length === 1 ? "One was" : `${existing.length} were`} already there.`
      : failure
        ? errorText(failure)
        : undefined;
  notices.show(text, { detail, actions: [{ label: "Show", run: () => show(first.id) }] });
}
