// The menus of the research board: "Add", a group's and a card's, where they open and what they
// offer.
import type { CardEntry } from "@/bridge/research";
import type { RunnableEntry } from "@/kit/menu/entries";
import type { Anchor } from "@/kit/menu/placement";
import { REVEAL_LABEL } from "@/kit/reveal";
import { ARRANGE_ENTRIES } from "./add-entries";
import type { Arrangement } from "./arrange";
import type { BoardController } from "./board.svelte";
import type { CaptureController } from "./capture.svelte";
import { cardMenuEntries, type CardMenuHost } from "./card-menu";
import type { ResearchStore } from "./store.svelte";

export const GROUP_ENTRIES = [
  { id: "rename", label: "Rename..." },
  { id: "select", label: "Select its cards" },
  ...ARRANGE_ENTRIES.map((entry, index) => ({ ...entry, separated: index === 0 })),
  { id: "ungroup", label: "Ungroup", separated: true },
];

/** What the card menu asks of the view around the board. */
export interface CardMenuView extends Pick<CardMenuHost, "editText" | "read" | "cite" | "connect"> {
  /** Copying the cards into the other space, for those not there yet; none without one. */
  copyTo(cards: CardEntry[]): CardMenuHost["copyTo"];
}

export class BoardMenus {
  add = $state<Anchor | null>(null);
  group = $state<{ id: string; anchor: Anchor } | null>(null);
  card = $state<{ id: string; anchor: Anchor } | null>(null);
  readonly #board: BoardController;
  readonly #store: ResearchStore;

  constructor(board: BoardController, store: ResearchStore) {
    this.#board = board;
    this.#store = store;
  }

  /** Opens a card's menu, for the selection when the card is in it, else for the card alone. */
  openCard(id: string, anchor: Anchor): void {
    if (!this.#board.selection.includes(id)) this.#board.selection = [id];
    this.card = { id, anchor };
  }

  chooseForGroup(group: string, id: string): void {
    const board = this.#board;
    const cards = this.#store.layout.groups.find((g) => g.id === group)?.cards ?? [];
    if (id === "rename") board.renaming = group;
    else if (id === "select") board.selection = cards.filter((card) => this.#store.card(card));
    else if (id === "ungroup") {
      board.selection = cards;
      board.ungroupSelection();
    } else board.arrange(id as Arrangement, group);
  }

  /** The entries of the open card menu. */
  cardEntries(
    view: CardMenuView,
    capture: CaptureController,
    mode: "canvas" | "graph",
    fetchPreviews: boolean,
  ): RunnableEntry[] {
    if (!this.card) return [];
    const board = this.#board;
    const store = this.#store;
    const ids = board.selection.includes(this.card.id) ? board.selection : [this.card.id];
    const cards = ids.map((id) => store.card(id)).filter((card) => card !== undefined);
    return cardMenuEntries({
      ...view,
      cards,
      mode,
      total: store.cards.length,
      grouped: store.layout.groups.some((group) => group.cards.some((id) => ids.includes(id))),
      loading: cards.some((card) => store.fetches.state(card.id)?.status === "loading"),
      fetchPreviews,
      revealLabel: REVEAL_LABEL,
      copyTo: view.copyTo(cards),
      editNote: (card) => (board.selection = [card.id]),
      open: (card) => void capture.open(card),
      copyLink: (card) => void capture.copyLink(card),
      fetchAgain: (card) => void board.fetchAgain(card.id),
      fetchPreview: (card) => store.fetch(card.id),
      group: () => board.groupSelection(),
      takeOut: () => board.takeOutOfGroups(),
      reveal: (card) => void capture.reveal(card),
      remove: () => void board.removeSelection(),
    });
  }
}
