import type { CardEntry } from "@/bridge/research";
import type { RunnableEntry } from "@/kit/menu/entries";
import { canCite } from "./card-labels";

/** What the card menu can ask the view to do. */
export interface CardMenuHost {
  /** The cards the menu acts on: the selection when the card is in it, else the card. */
  cards: CardEntry[];
  /** Canvas or graph. */
  mode: "canvas" | "graph";
  /** How many cards the board holds. */
  total: number;
  grouped: boolean;
  loading: boolean;
  fetchPreviews: boolean;
  revealLabel: string;
  /** Copying into the other space, for the cards not there yet: "the library" or "this project". */
  copyTo: { label: string; run: () => void } | null;
  editText(card: CardEntry): void;
  editNote(card: CardEntry): void;
  open(card: CardEntry): void;
  read(card: CardEntry): void;
  cite(card: CardEntry): void;
  connect(card: CardEntry): void;
  copyLink(card: CardEntry): void;
  fetchAgain(card: CardEntry): void;
  fetchPreview(card: CardEntry): void;
  group(): void;
  takeOut(): void;
  reveal(card: CardEntry): void;
  remove(): void;
}

const openLabel = (card: CardEntry) =>
  card.url ? "Open page" : card.kind === "pdf" || card.kind === "image" ? "Preview" : "Open";

/** The entries of the card menu, for one card or a selection. */
export function cardMenuEntries(host: CardMenuHost): RunnableEntry[] {
  const [card] = host.cards;
  if (!card) return [];
  const several = host.cards.length > 1;
  const entries: RunnableEntry[] = [];
  if (!several) {
    if (card.kind === "note" || card.kind === "quote") {
      entries.push({ id: "edit", label: "Edit text", run: () => host.editText(card) });
    } else entries.push({ id: "edit", label: "Edit note", run: () => host.editNote(card) });
    if (card.url || card.file) {
      entries.push({ id: "open", label: openLabel(card), run: () => host.open(card) });
    }
    if (card.page) {
      entries.push({ id: "read", label: "Read the saved copy", run: () => host.read(card) });
    }
    if (canCite(card)) {
      entries.push({ id: "cite", label: "Cite in the paper", run: () => host.cite(card) });
    }
    if (host.total > 1) {
      entries.push({ id: "connect", label: "Connect to...", run: () => host.connect(card) });
    }
    if (card.url) {
      entries.push({ id: "copy", label: "Copy link", run: () => host.copyLink(card) });
    }
    if (card.kind === "link" && card.url) {
      entries.push(
        !card.fetched && !host.fetchPreviews
          ? { id: "preview", label: "Fetch preview", run: () => host.fetchPreview(card) }
          : {
              id: "again",
              label: "Fetch again",
              disabled: host.loading,
              run: () => host.fetchAgain(card),
            },
      );
    }
  }
  if (host.copyTo) {
    const { label, run } = host.copyTo;
    const short = label === "the library" ? "Add to library" : "Add to this project";
    entries.push({
      id: "space",
      label: several
        ? label === "the library"
          ? `Add ${host.cards.length} cards to the library`
          : `Add ${host.cards.length} cards to this project`
        : short,
      run,
    });
  }
  if (host.mode === "canvas") {
    entries.push({
      id: "group",
      label: several ? `Make a group of ${host.cards.length} cards` : "Make a group",
      keys: "Ctrl+G",
      separated: true,
      run: () => host.group(),
    });
    if (host.grouped) {
      entries.push({ id: "take-out", label: "Take out of the group", run: () => host.takeOut() });
    }
  }
  if (!several && (card.file || card.path)) {
    entries.push({ id: "reveal", label: host.revealLabel, run: () => host.reveal(card) });
  }
  entries.push({
    id: "remove",
    label: several ? `Remove ${host.cards.length} cards` : "Remove",
    danger: true,
    separated: true,
    run: () => host.remove(),
  });
  return entries;
}
