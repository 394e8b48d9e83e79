import type { CardEntry, Group, Layout } from "@/bridge/research";
import { topicGroups, type TopicGroup } from "./grouping";
import { buildModel, type TopicSource } from "./model";
import { cleanProposalName } from "./proposal-names";
import { topicSource } from "./sources";

export interface Proposal {
  id: string;
  name: string;
  cards: string[];
}

export type TidyState =
  | { state: "working" }
  | { state: "preview"; proposals: Proposal[]; left: string[]; engine: "worker" | "window" }
  | { state: "empty"; reason: "sorted" | "single" | "none" }
  | { state: "failed"; message: string };

export const groupId = () =>
  `g${Array.from({ length: 8 }, () => Math.floor(Math.random() * 36).toString(36)).join("")}`;

/** Cards in no group that the user named or arranged. */
export function tidyCandidates(cards: CardEntry[], layout: Layout): CardEntry[] {
  const kept = new Set(
    layout.groups.filter((group) => group.named || group.arranged).flatMap((group) => group.cards),
  );
  return cards.filter((card) => !kept.has(card.id));
}

/** Each card only in its first group; groups of fewer than two cards go. */
export function proposalsOf(groups: TopicGroup[]): Proposal[] {
  const taken = new Set<string>();
  const proposals: Proposal[] = [];
  for (const group of groups) {
    const cards = group.cards.filter((id) => !taken.has(id));
    cards.forEach((id) => taken.add(id));
    if (cards.length >= 2)
      proposals.push({ id: groupId(), name: cleanProposalName(group.name), cards });
  }
  return proposals;
}

/** The groups that applying proposals adds, named where they have a name. */
export function appliedGroups(proposals: Proposal[]): Group[] {
  return proposals.map(({ id, name, cards }) => ({
    id,
    name,
    cards,
    named: name.trim() !== "",
    arranged: true,
  }));
}

/** Runs the grouping in a worker, or here when no worker can start. */
export class TopicGrouper {
  private worker: Worker | null | undefined;
  private next = 1;
  private readonly waiting = new Map<number, (groups: TopicGroup[] | null) => void>();

  private start(): Worker | null {
    if (this.worker !== undefined) return this.worker;
    try {
      this.worker = new Worker(new URL("./tidy.worker.ts", import.meta.url), { type: "module" });
      this.worker.onmessage = (event: MessageEvent<{ id: number; groups: TopicGroup[] }>) => {
        this.waiting.get(event.data.id)?.(event.data.groups);
        this.waiting.delete(event.data.id);
      };
      this.worker.onerror = () => this.fail();
    } catch {
      this.worker = null;
    }
    return this.worker;
  }

  private fail() {
    this.worker?.terminate();
    this.worker = null;
    for (const resolve of this.waiting.values()) resolve(null);
    this.waiting.clear();
  }

  async group(
    sources: TopicSource[],
  ): Promise<{ groups: TopicGroup[]; engine: "worker" | "window" }> {
    const worker = typeof Worker === "function" ? this.start() : null;
    if (worker) {
      const id = this.next++;
      const groups = await new Promise<TopicGroup[] | null>((resolve) => {
        this.waiting.set(id, resolve);
        worker.postMessage({ id, sources });
      });
      if (groups) return { groups, engine: "worker" };
    }
    return { groups: topicGroups(buildModel(sources)), engine: "window" };
  }

  dispose() {
    this.worker?.terminate();
    this.worker = undefined;
  }
}

/** Proposes groups for the loose cards; `texts` answers saved page texts by card path. */
export async function tidyByTopic(
  cards: CardEntry[],
  layout: Layout,
  texts: (paths: string[]) => Promise<(string | null)[]>,
  grouper: TopicGrouper,
): Promise<TidyState> {
  const candidates = tidyCandidates(cards, layout);
  if (candidates.length === 0) return { state: "empty", reason: "sorted" };
  if (candidates.length === 1) return { state: "empty", reason: "single" };
  const withPages = candidates.filter((card) => card.page);
  const pageTexts = await texts(withPages.map((card) => card.path)).catch(() => []);
  const byId = new Map(withPages.map((card, index) => [card.id, pageTexts[index] ?? null]));
  const sources = candidates.map((card) => topicSource(card, byId.get(card.id) ?? null));
  const { groups, engine } = await grouper.group(sources);
  const proposals = proposalsOf(groups);
  if (proposals.length === 0) return { state: "empty", reason: "none" };
  const placed = new Set(proposals.flatMap((proposal) => proposal.cards));
  return {
    state: "preview",
    proposals,
    engine,
    left: candidates.filter((card) => !placed.has(card.id)).map((card) => card.id),
  };
}
