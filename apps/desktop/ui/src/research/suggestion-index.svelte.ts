import type { CardEntry } from "@/bridge/research";
import type { ResearchStore } from "./store.svelte";
import { buildModel, type TopicModel } from "./topics/model";
import { topicSource } from "./topics/sources";
import {
  boardSuggestions,
  cardSuggestions,
  linkReason,
  pairKey,
  type LinkFilter,
  type Suggestion,
} from "./topics/suggestions";
import { foldTopic } from "./topics/tokens";

const REBUILD_MS = 300;

/** The word model of a space for suggestions, built again a moment after its cards change. */
export class SuggestionIndex {
  model = $state.raw<TopicModel | null>(null);
  private readonly store: ResearchStore;
  private readonly texts = new Map<string, string | null>();
  private timer: ReturnType<typeof setTimeout> | undefined;
  private built: readonly CardEntry[] | null = null;

  constructor(store: ResearchStore) {
    this.store = store;
  }

  /** Schedules a rebuild when the cards are not those of the last one. */
  follow(cards: readonly CardEntry[]): void {
    if (cards === this.built) return;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.rebuild(cards), REBUILD_MS);
  }

  private async rebuild(cards: readonly CardEntry[]): Promise<void> {
    const key = (card: CardEntry) => `${card.path}\u0000${card.fetched ?? ""}`;
    const missing = cards.filter((card) => card.page && !this.texts.has(key(card)));
    if (missing.length > 0) {
      const loaded = await this.store.texts(missing.map((card) => card.path)).catch(() => []);
      missing.forEach((card, index) => this.texts.set(key(card), loaded[index] ?? null));
    }
    this.built = cards;
    this.model = buildModel(
      cards.map((card) => topicSource(card, this.texts.get(key(card)) ?? null)),
    );
  }

  private filter(): LinkFilter {
    const ignored = new Set((this.store.placed.ignoredLinks ?? []).map(([a, b]) => `${a} ${b}`));
    return {
      excluded: (a, b) => {
        const [x, y] = pairKey(a, b);
        if (ignored.has(`${x} ${y}`)) return true;
        const first = this.store.card(x);
        const second = this.store.card(y);
        return Boolean(first?.connections.includes(y) || second?.connections.includes(x));
      },
    };
  }

  board(): Suggestion[] {
    return this.model ? boardSuggestions(this.model, this.filter()) : [];
  }

  forCard(id: string): Suggestion[] {
    return this.model ? cardSuggestions(this.model, id, this.filter()) : [];
  }

  reason({ pair, terms }: Suggestion): string {
    const [a, b] = pair.map((id) => this.store.card(id));
    const folded = new Set((b?.topics ?? []).map(foldTopic));
    const shared = (a?.topics ?? []).filter((topic) => folded.has(foldTopic(topic)));
    return linkReason(shared, terms);
  }

  dispose(): void {
    clearTimeout(this.timer);
  }
}
