import type { Card, CardEntry, Fetched } from "@/bridge/research";

/** A preview fetch under way or failed; `again` marks a "Fetch again". */
export interface FetchState {
  status: "loading" | "failed";
  message?: string;
  again?: boolean;
}

const AT_ONCE = 2;
const PREVIEW_FIELDS = ["title", "description", "site", "image"] as const;

/** A UTC time as cards write it: to the second, with "Z". */
export const cardTime = (date: Date) => date.toISOString().replace(/\.\d{3}Z$/, "Z");

export const needsPreview = (card: Card) =>
  card.kind === "link" && Boolean(card.url) && !card.fetched && !card.fetchFailed;

/**
 * The fields that a first fetch gives a card. A card that came from Zotero keeps what it has:
 * there its title and abstract are the reference's own, and a later sync would send the page's.
 */
export function previewFields(card: Card, found: Fetched): Partial<Card> {
  const fields: Partial<Card> = { fetched: found.fetched, fetchFailed: null };
  for (const name of PREVIEW_FIELDS) {
    const value = found[name];
    if (!value) continue;
    if (card.zotero && card[name]) continue;
    fields[name] = value;
  }
  return fields;
}

export interface FetchHost {
  card(id: string): CardEntry | undefined;
  fetch(card: CardEntry, replace: boolean): Promise<Fetched>;
  update(id: string, fields: Partial<Card>): Promise<void>;
  now(): Date;
}

/** The queue of preview fetches: at most two at a time, one state per card. */
export class PreviewFetches {
  states = $state.raw<ReadonlyMap<string, FetchState>>(new Map());
  private readonly waiting: string[] = [];
  private running = 0;
  private readonly host: FetchHost;

  constructor(host: FetchHost) {
    this.host = host;
  }

  state(id: string): FetchState | undefined {
    return this.states.get(id);
  }

  /** Queues the card's first fetch, unless it has a state already. */
  queue(id: string): void {
    if (this.states.has(id)) return;
    this.set(id, { status: "loading" });
    this.waiting.push(id);
    this.next();
  }

  /** Lets a failure go from the view. */
  dismiss(id: string): void {
    if (this.states.get(id)?.status === "failed") this.set(id, undefined);
  }

  /** Forgets cards that are gone. */
  keepOnly(ids: Set<string>): void {
    if ([...this.states.keys()].every((id) => ids.has(id))) return;
    this.states = new Map([...this.states].filter(([id]) => ids.has(id)));
  }

  /** Fetches again, replacing; answers what was found, or throws after marking the failure. */
  async again(id: string): Promise<{ before: CardEntry; found: Fetched } | null> {
    const card = this.host.card(id);
    if (!card?.url || this.states.get(id)?.status === "loading") return null;
    this.set(id, { status: "loading", again: true });
    try {
      const found = await this.host.fetch(card, true);
      this.set(id, undefined);
      return { before: this.host.card(id) ?? card, found };
    } catch (error) {
      this.set(id, { status: "failed", message: messageOf(error), again: true });
      throw error;
    }
  }

  private next() {
    while (this.running < AT_ONCE && this.waiting.length > 0) {
      const id = this.waiting.shift()!;
      this.running++;
      void this.first(id).finally(() => {
        this.running--;
        this.next();
      });
    }
  }

  private async first(id: string): Promise<void> {
    const card = this.host.card(id);
    if (!card?.url) return this.set(id, undefined);
    try {
      const found = await this.host.fetch(card, false);
      await this.host.update(id, previewFields(this.host.card(id) ?? card, found));
      this.set(id, undefined);
    } catch (error) {
      this.set(id, { status: "failed", message: messageOf(error) });
      await this.host.update(id, { fetchFailed: cardTime(this.host.now()) });
    }
  }

  private set(id: string, state: FetchState | undefined) {
    const states = new Map(this.states);
    if (state) states.set(id, state);
    else states.delete(id);
    this.states = states;
  }
}

function messageOf(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}
