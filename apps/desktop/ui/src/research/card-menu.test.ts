import { describe, expect, it, vi } from "vitest";
import type { CardEntry } from "@/bridge/research";
import { cardMenuEntries, type CardMenuHost } from "./card-menu";

const entry = (fields: Partial<CardEntry>): CardEntry => ({
  id: "a",
  path: "a.md",
  kind: "note",
  created: "2026-01-01T00:00:00Z",
  topics: [],
  connections: [],
  connectionNotes: {},
  note: "",
  ...fields,
});

function host(cards: CardEntry[], changes: Partial<CardMenuHost> = {}): CardMenuHost {
  const run = vi.fn();
  return {
    cards,
    mode: "canvas",
    total: 3,
    grouped: false,
    loading: false,
    fetchPreviews: true,
    revealLabel: "Show in File Manager",
    copyTo: { label: "the library", run },
    editText: run,
    editNote: run,
    open: run,
    read: run,
    cite: run,
    connect: run,
    copyLink: run,
    fetchAgain: run,
    fetchPreview: run,
    group: run,
    takeOut: run,
    reveal: run,
    remove: run,
    ...changes,
  };
}

const labels = (h: CardMenuHost) => cardMenuEntries(h).map((e) => e.label);

describe("the card menu", () => {
  it.each([
    [
      "a fetched link with a saved copy",
      entry({
        kind: "link",
        url: "https://a.org",
        fetched: "2026-01-02T00:00:00Z",
        page: "a.page.md",
      }),
      [
        "Edit note",
        "Open page",
        "Read the saved copy",
        "Cite in the paper",
        "Connect to...",
        "Copy link",
        "Fetch again",
        "Add to library",
        "Make a group",
        "Show in File Manager",
        "Remove",
      ],
    ],
    [
      "a note",
      entry({ note: "Tides" }),
      [
        "Edit text",
        "Connect to...",
        "Add to library",
        "Make a group",
        "Show in File Manager",
        "Remove",
      ],
    ],
    [
      "a PDF",
      entry({ kind: "pdf", file: "files/a.pdf" }),
      [
        "Edit note",
        "Preview",
        "Connect to...",
        "Add to library",
        "Make a group",
        "Show in File Manager",
        "Remove",
      ],
    ],
  ])("offers what fits %s", (_, card, expected) => {
    expect(labels(host([card]))).toEqual(expected);
  });

  it("speaks of a selection, and leaves out what doesn't apply", () => {
    const two = [entry({ id: "a" }), entry({ id: "b" })];
    expect(
      labels(host(two, { grouped: true, copyTo: { label: "this project", run: vi.fn() } })),
    ).toEqual([
      "Add 2 cards to this project",
      "Make a group of 2 cards",
      "Take out of the group",
      "Remove 2 cards",
    ]);
    const link = entry({ kind: "link", url: "https://a.org" });
    const graph = host([link], { mode: "graph", total: 1, fetchPreviews: false, copyTo: null });
    expect(labels(graph)).toEqual([
      "Edit note",
      "Open page",
      "Cite in the paper",
      "Copy link",
      "Fetch preview",
      "Show in File Manager",
      "Remove",
    ]);
    const loading = cardMenuEntries(
      host([{ ...link, fetched: "2026-01-02T00:00:00Z" }], { loading: true }),
    );
    expect(loading.find((e) => e.label === "Fetch again")?.disabled).toBe(true);
  });
});
