import type { CardEntry } from "@/bridge/research";

/** A note card of the board with nothing in it but `fields`. */
export function cardEntry(id: string, fields: Partial<CardEntry> = {}): CardEntry {
  return {
    id,
    path: `${id}.md`,
    kind: "note",
    note: "",
    created: "",
    topics: [],
    connections: [],
    connectionNotes: {},
    ...fields,
  };
}
