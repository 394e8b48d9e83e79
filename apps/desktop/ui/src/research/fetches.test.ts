import { describe, expect, it, vi } from "vitest";
import type { Board, Card, CardEntry, Fetched, ResearchService } from "@/bridge/research";
import { emptyLayout } from "./layout";
import { NoteSaver } from "./note-saver.svelte";
import { ResearchStore } from "./store.svelte";

function link(id: string, fields: Partial<CardEntry> = {}): CardEntry {
  return {
    id,
    path: `${id}.md`,
    kind: "link",
    url: `https://example.org/${id}`,
    created: "2026-01-01T00:00:00Z",
    topics: [],
    connections: [],
    connectionNotes: {},
    note: "",
    ...fields,
  };
}

const PAGE: Fetched = {
  url: "https://example.org/a",
  title: "The page's title",
  description: "What the page says",
  site: "Example",
  image: "images/a.png",
  fetched: "2026-02-01T10:00:00Z",
};

/** A core that answers every fetch with `fetch` and remembers each saved card. */
function core(cards: CardEntry[], fetch: (replace: boolean) => Promise<Fetched>) {
  const saved: Card[] = [];
  const board: Board = { exists: true, cards, layout: emptyLayout(), problems: [] };
  const service = {
    load: vi.fn(async () => structuredClone(board)),
    saveLayout: vi.fn(async () => null),
    save: vi.fn(async (_project: string, path: string, card: Card) => {
      saved.push(structuredClone(card));
      return { ...card, path } as CardEntry;
    }),
    fetch: vi.fn((_p: string, _path: string, _id: string, _url: string, replace: boolean) =>
      fetch(replace),
    ),
    swapFetched: vi.fn(async () => null),
  };
  const store = new ResearchStore({
    project: "/p",
    service: service as unknown as ResearchService,
    now: () => Date.parse("2026-03-04T05:06:07.890Z"),
  });
  const last = () => saved.at(-1)!;
  return { store, service, saved, last };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the first fetch of a link", () => {
  it.each([
    ["fills a card of its own", {}, PAGE.title],
    ["replaces what a card of its own had", { title: "Typed" }, PAGE.title],
    ["fills only the empty fields of a card from Zotero", { zotero: "Z1" }, PAGE.title],
    ["keeps the title and abstract of a card from Zotero", { zotero: "Z1", title: "Ref" }, "Ref"],
  ])("%s", async (_name, fields, title) => {
    const { store, last } = core([link("a", { description: "", ...fields })], async () => PAGE);
    await store.load();
    await vi.waitFor(() => expect(last().fetched).toBe(PAGE.fetched));
    expect(last().title).toBe(title);
    expect(last().fetchFailed).toBeNull();
    expect(store.fetches.state("a")).toBeUndefined();
  });

  it("marks a failure with the time to the second, and doesn't try again by itself", async () => {
    const { store, service, last } = core([link("a")], () => Promise.reject("No answer"));
    await store.load();
    await vi.waitFor(() => expect(last().fetchFailed).toBe("2026-03-04T05:06:07Z"));
    expect(store.fetches.state("a")).toEqual({ status: "failed", message: "No answer" });
    await store.load();
    await settled();
    expect(service.fetch).toHaveBeenCalledTimes(1);
  });

  it("runs two at a time", async () => {
    const waiting: (() => void)[] = [];
    const { store, service } = core(
      [link("a"), link("b"), link("c")],
      () => new Promise((resolve) => waiting.push(() => resolve(PAGE))),
    );
    await store.load();
    expect(service.fetch).toHaveBeenCalledTimes(2);
    waiting.shift()!();
    await vi.waitFor(() => expect(service.fetch).toHaveBeenCalledTimes(3));
  });
});

describe("fetching again", () => {
  it("is one step whose undo brings back the earlier fields and the set-aside page", async () => {
    const fetched = link("a", { title: "Old", fetched: "2026-01-02T00:00:00Z" });
    const { store, service, last } = core([fetched], async () => ({
      ...PAGE,
      replaced: "token-1",
    }));
    await store.load();
    expect(await store.refetch("a")).toBe(true);
    expect(last().title).toBe(PAGE.title);
    expect(store.undoLabel).toBe("Fetch again");
    store.undo();
    await vi.waitFor(() => expect(last().title).toBe("Old"));
    expect(last().fetched).toBe("2026-01-02T00:00:00Z");
    expect(service.swapFetched).toHaveBeenCalledWith("/p", "a.md", "a", "token-1");
  });
});

describe("a note being typed", () => {
  it("reaches the core when the store flushes, before its delay is over", async () => {
    const { store, last } = core(
      [link("a", { fetched: "2026-01-02T00:00:00Z" })],
      async () => PAGE,
    );
    await store.load();
    const saver = new NoteSaver(store);
    saver.typed("a", "Why it matters");
    await store.flush();
    expect(last().note).toBe("Why it matters");
    await saver.dispose();
  });
});
