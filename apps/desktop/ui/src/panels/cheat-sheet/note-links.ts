import type { CheatEntry } from "@/latex/cheat-sheet/entry";
import { escapeRegExp } from "@/latex/search";

export interface NotePiece {
  text: string;
  /** The entry that the piece names. */
  entry?: CheatEntry;
}

const QUOTE = `["'“”‘’]?`;

function linkTitle(text: string, entry: CheatEntry): NotePiece[] {
  const title = escapeRegExp(entry.title);
  // A one-word title is also an everyday word, unless it is written as the title is.
  const flags = entry.title.includes(" ") ? "i" : "";
  const mention = new RegExp(`${QUOTE}(?<!\\w)(${title})(?!\\w)${QUOTE}`, flags);
  return text
    .split(mention)
    .map((part, index) => (index % 2 ? { text: part, entry } : { text: part }));
}

/** The assistant's note, cut so that each mention of an entry's title is a piece of its own. */
export function linkTitles(note: string, entries: readonly CheatEntry[]): NotePiece[] {
  let pieces: NotePiece[] = [{ text: note }];
  for (const entry of entries.toSorted((a, b) => b.title.length - a.title.length)) {
    pieces = pieces.flatMap((piece) => (piece.entry ? piece : linkTitle(piece.text, entry)));
  }
  return pieces.filter(({ text }) => text !== "");
}
