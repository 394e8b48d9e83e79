import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Board, Card, CardEntry, Layout, ResearchService } from "@/bridge/research";
import { emptyLayout } from "./layout";
import { ResearchStore } from "./store.svelte";

function entry(id: string, fields: Partial<CardEntry> = {}): CardEntry {
  return {
    id,
    path: `${id}.md`,
    kind: "note",
    created: "2026-01-01T00:00:00Z",
    topics: [],
    connections: [],
    connectionNotes: {},
    note: `note ${id}`,
    ...fields,
  };
}

/** A core that keeps one board in memory and records what is saved. */
function fakeCore(board: Board) {
  const saved = { layouts: [] as Layout[], cards: [] as Card[] };
  let release: (() => void) | undefined;
  const service = {
    load: vi.fn(async () => structuredClone(board)),
    saveLayout: vi.fn(async (_project: string, layout: Layout) => {
      saved.layouts.push(structuredClone(layout));
      return null;
    }),
    // As the core does, takes only the changed fields and keeps the file's others.
    save: vi.fn(async (_project: string, path: string, card: Card, changed: string[]) => {
      if (release === undefined) {
        await new Promise<void>((resolve) => (release = resolve));
      }
      saved.cards.push(structuredClone(card));
      const index = board.cards.findIndex((stored) => stored.path === path);
      const taken = Object.fromEntries(changed.map((name) => [name, card[name as keyof Card]]));
      const merged = { ...board.cards[index], ...taken, path } as CardEntry;
      if (index >= 0) board.cards[index] = merged;
      return structuredClone(merged);
    }),
    remove: vi.fn(async (_project: string, path: string) => `token-${path}`),
    restore: vi.fn(async (_project: string, token: string) =>
      entry(token.replace(/^token-|\.md$/g, "")),
    ),
    create: vi.fn(),
  };
  return {
    board,
    saved,
    service: service as unknown as ResearchService,
    /** Lets card saves through from now on. */
    letSavesThrough: () => {
      const waiting = release;
      release = () => {};
      waiting?.();
    },
  };
}

function withPlaces(ids: string[]): Layout {
  const layout = emptyLayout();
  ids.forEach((id, index) => (layout.cards[id] = { x: index * 248, y: 0 }));
  return layout;
}

/** A board of one placed card, "a". */
function oneCardBoard(): Board {
  return { exists: true, cards: [entry("a")], layout: withPlaces(["a"]), problems: [] };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

async function loadedStore(core: ReturnType<typeof fakeCore>) {
  let clock = 0;
  const store = new ResearchStore({
    project: "/p",
    service: core.service,
    now: () => clock,
  });
  await store.load();
  return { store, tick: (ms: number) => (clock += ms) };
}

describe("undo steps", () => {
  it("joins nudges of the same cards within 1.2 s, and keeps later ones apart", async () => {
    const core = fakeCore(oneCardBoard());
    const { store, tick } = await loadedStore(core);
    const nudge = (dx: number) => {
      const place = store.layout.cards.a!;
      store.commit(
        { ...store.layout, cards: { a: { ...place, x: place.x + dx } } },
        "Move card",
        "nudge:a",
      );
    };
    nudge(8);
    tick(500);
    nudge(8);
    tick(1300);
    nudge(8);
    expect(store.history.past).toHaveLength(2);
    store.undo();
    expect(store.layout.cards.a!.x).toBe(16);
    store.undo();
    expect(store.layout.cards.a!.x).toBe(0);
    expect(store.undo()).toBeNull();
  });

  it("records nothing for a layout that didn't change", async () => {
    const core = fakeCore(oneCardBoard());
    const { store } = await loadedStore(core);
    expect(store.commit(structuredClone(store.layout), "Move card")).toBe(false);
    expect(store.canUndo).toBe(false);
  });
});

describe("the camera", () => {
  it("moves apart from the places, and is saved and kept with them", async () => {
    const core = fakeCore(oneCardBoard());
    const { store } = await loadedStore(core);
    const placed = store.placed;
    store.setView({ mode: "canvas", x: 40.004, y: 10, zoom: 0.8 });
    // What is drawn from the places need not be worked out again while the camera moves.
    expect(store.placed).toBe(placed);
    expect(store.layout.view).toEqual({ mode: "canvas", x: 40, y: 10, zoom: 0.8 });
    expect(store.layout).toBe(store.layout);

    store.commit({ ...store.layout, cards: { a: { x: 500, y: 0 } } }, "Move card");
    expect(store.placed).not.toBe(placed);
    store.setView({ ...store.view, x: 90 });
    store.undo();
    expect(store.layout.cards.a).toEqual({ x: 0, y: 0 });
    expect(store.view.x).toBe(90);
    await vi.advanceTimersByTimeAsync(3000);
    expect(core.saved.layouts.at(-1)).toMatchObject({
      cards: { a: { x: 0, y: 0 } },
      view: { x: 90 },
    });
  });
});

describe("a layout file that couldn't be read", () => {
  it("saves no automatic place or camera, only the user's own change", async () => {
    const core = fakeCore({
      exists: true,
      cards: [entry("a"), entry("b")],
      layout: emptyLayout(),
      problems: [{ path: "research/layout.json", message: "Line 3 isn't JSON." }],
    });
    const { store } = await loadedStore(core);
    store.adjust(withPlaces(["a", "b"]));
    store.setView({ mode: "canvas", x: 40, y: 10, zoom: 0.8 });
    await vi.advanceTimersByTimeAsync(3000);
    expect(core.saved.layouts).toEqual([]);

    store.commit(
      { ...store.layout, cards: { ...store.layout.cards, a: { x: 500, y: 0 } } },
      "Move card",
    );
    await vi.advanceTimersByTimeAsync(500);
    expect(core.saved.layouts).toHaveLength(1);
    expect(core.saved.layouts[0]!.cards.a).toEqual({ x: 500, y: 0 });
  });
});

describe("saving cards", () => {
  it("sends each save the card as it is then, and keeps a pending card over a reload", async () => {
    const core = fakeCore(oneCardBoard());
    const { store } = await loadedStore(core);
    const first = store.update("a", { note: "typed" });
    void store.update("a", { topics: ["heat"] });
    core.board.cards = [entry("a", { title: "from the disk" })];
    await store.load();
    expect(store.card("a")).toMatchObject({ note: "typed", topics: ["heat"] });

    core.letSavesThrough();
    await first;
    await store.flush();
    expect(core.saved.cards.at(-1)).toMatchObject({ note: "typed", topics: ["heat"] });
    expect(core.saved.cards.every((card) => !("path" in card))).toBe(true);
  });

  it("writes only what changed here, and then shows what a sync wrote meanwhile", async () => {
    const core = fakeCore(oneCardBoard());
    const { store } = await loadedStore(core);
    core.letSavesThrough();
    // The file changes after the load, and the store hasn't read it again.
    core.board.cards = [entry("a", { note: "Some **bold** words." })];
    await store.update("a", { fetchFailed: "2026-01-02T03:04:05Z" });
    expect(core.service.save).toHaveBeenLastCalledWith("/p", "a.md", expect.anything(), [
      "fetchFailed",
    ]);
    expect(core.board.cards[0]).toMatchObject({
      note: "Some **bold** words.",
      fetchFailed: "2026-01-02T03:04:05Z",
    });
    expect(store.card("a")?.note).toBe("Some **bold** words.");
  });
});

describe("removing", () => {
  it("brings a card back into a re-created group with its old name", async () => {
    const layout = withPlaces(["a", "b"]);
    layout.groups = [{ id: "g1", name: "Heat", cards: ["a"], named: true, arranged: false }];
    const core = fakeCore({ exists: true, cards: [entry("a"), entry("b")], layout, problems: [] });
    const { store } = await loadedStore(core);
    const token = await store.remove("a");
    expect(store.cards.map((card) => card.id)).toEqual(["b"]);
    expect(store.layout.groups).toEqual([]);

    await store.restore(token);
    expect(store.layout.cards.a).toEqual({ x: 0, y: 0 });
    expect(store.layout.groups).toEqual([
      { id: "g1", name: "Heat", named: true, arranged: false, cards: ["a"] },
    ]);
  });

  it("puts the card back when the core refuses to remove it", async () => {
    const core = fakeCore(oneCardBoard());
    vi.mocked(core.service.remove).mockRejectedValueOnce("Couldn't remove the card");
    const { store } = await loadedStore(core);
    await expect(store.remove("a")).rejects.toBe("Couldn't remove the card");
    expect(store.card("a")).toBeDefined();
    expect(store.layout.cards.a).toBeDefined();
  });
});

describe("reloading", () => {
  it("keeps the local layout while its save is pending", async () => {
    const core = fakeCore(oneCardBoard());
    const { store } = await loadedStore(core);
    store.commit({ ...store.layout, cards: { a: { x: 90, y: 90 } } }, "Move card");
    core.board.layout = withPlaces(["a"]);
    await store.load();
    expect(store.layout.cards.a).toEqual({ x: 90, y: 90 });
    await vi.advanceTimersByTimeAsync(500);
    expect(core.saved.layouts.at(-1)!.cards.a).toEqual({ x: 90, y: 90 });
  });

  it("changes no card that reads as it did, and leaves the list alone when none changed", async () => {
    const core = fakeCore({ ...oneCardBoard(), cards: [entry("a"), entry("b")] });
    const { store } = await loadedStore(core);
    const before = store.cards;
    await store.load();
    expect(store.cards).toBe(before);
    core.board.cards[1] = entry("b", { note: "Written in Zotero." });
    await store.load();
    expect(store.cards).not.toBe(before);
    expect(store.cards[0]).toBe(before[0]);
    expect(store.cards[1]!.note).toBe("Written in Zotero.");
  });

  // A reload that read the file before a place of ours was on disk: it brings the file without
  // it, and the place stays all the same. The card made here is "b", at {x: 248, y: 0}.
  const placeB = (store: ResearchStore) =>
    store.adjust({ ...store.layout, cards: { ...store.layout.cards, b: { x: 248, y: 0 } } });
  it.each([
    ["unsaved when the read began", true, false],
    ["on its way to the core when the read began", true, true],
    ["made and saved during the read", false, false],
  ])("keeps a place %s", async (_, before, inFlight) => {
    const core = fakeCore({ ...oneCardBoard(), cards: [entry("a"), entry("b")] });
    const { store } = await loadedStore(core);
    const stale = structuredClone(core.board);
    let answer!: () => void;
    vi.mocked(core.service.load).mockImplementationOnce(
      () => new Promise((resolve) => (answer = () => resolve(stale))),
    );
    let landed!: () => void;
    const saving = new Promise<null>((resolve) => (landed = () => resolve(null)));
    if (inFlight) vi.mocked(core.service.saveLayout).mockImplementationOnce(() => saving);
    if (before) placeB(store);
    if (inFlight) void store.flushLayout();
    const reload = store.load();
    if (!before) placeB(store);
    landed();
    await store.flushLayout();
    answer();
    await reload;
    expect(store.layout.cards.b).toEqual({ x: 248, y: 0 });
  });

  it("takes the other window's layout once nothing is pending, keeping the camera", async () => {
    const core = fakeCore(oneCardBoard());
    const { store } = await loadedStore(core);
    store.setView({ mode: "canvas", x: 300, y: 0, zoom: 1 });
    await store.flushLayout();
    core.board.layout = { ...withPlaces(["a"]), cards: { a: { x: 7, y: 7 } } };
    await store.load();
    expect(store.layout.cards.a).toEqual({ x: 7, y: 7 });
    expect(store.layout.view.x).toBe(300);
  });
});
