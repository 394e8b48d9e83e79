import type { CardEntry } from "@/bridge/research";
import type { Links } from "./history";

const NOTE_LIMIT = 280;

const linksOf = (card: CardEntry): Links => ({
  connections: card.connections,
  connectionNotes: card.connectionNotes,
});

/** A note on why two cards belong together: blanks collapsed, at most 280 characters. */
export const tidyConnectionNote = (note: string) =>
  note.replace(/\s+/g, " ").trim().slice(0, NOTE_LIMIT);

/** The links that connect `from` to `to`, kept by `from`. */
export function connected(from: CardEntry, to: CardEntry, note = ""): Record<string, Links> {
  if (from.connections.includes(to.id) || to.connections.includes(from.id)) return {};
  const tidy = tidyConnectionNote(note);
  return {
    [from.id]: {
      connections: [...from.connections, to.id],
      connectionNotes: tidy ? { ...from.connectionNotes, [to.id]: tidy } : from.connectionNotes,
    },
  };
}

/** The links of both cards without the connection between them, whichever held it. */
export function disconnected(a: CardEntry, b: CardEntry): Record<string, Links> {
  const without = (card: CardEntry, other: string): Links => {
    const { [other]: _gone, ...notes } = card.connectionNotes;
    return { connections: card.connections.filter((id) => id !== other), connectionNotes: notes };
  };
  return { [a.id]: without(a, b.id), [b.id]: without(b, a.id) };
}

/** The links with the note of the pair changed, on the card that holds the connection. */
export function withConnectionNote(
  a: CardEntry,
  b: CardEntry,
  note: string,
): Record<string, Links> {
  const [holder, other] = a.connections.includes(b.id) ? [a, b] : [b, a];
  if (!holder.connections.includes(other.id)) return {};
  const tidy = tidyConnectionNote(note);
  const { [other.id]: _old, ...rest } = holder.connectionNotes;
  return {
    [holder.id]: {
      ...linksOf(holder),
      connectionNotes: tidy ? { ...rest, [other.id]: tidy } : rest,
    },
  };
}

/** The note of a pair, wherever it is kept. */
export function connectionNote(a: CardEntry, b: CardEntry): string {
  return a.connectionNotes[b.id] ?? b.connectionNotes[a.id] ?? "";
}

/** The cards connected to `card`, in either direction. */
export function connectedTo(card: CardEntry, cards: readonly CardEntry[]): CardEntry[] {
  return cards.filter(
    (other) =>
      other.id !== card.id &&
      (card.connections.includes(other.id) || other.connections.includes(card.id)),
  );
}
