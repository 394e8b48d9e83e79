import { describe, expect, it, vi } from "vitest";
import type { Board, Card, CardEntry, Layout, ResearchService } from "@/bridge/research";
import { notices } from "@/kit/notices.svelte";
import { cardKey, tabStopCard } from "./board-keys";
import { groupCards } from "./arrange";
import { BoardController } from "./board.svelte";
import { GraphController } from "./graph.svelte";
import {
  CARD_WIDTH,
  groupRect,
  moveCards,
  cardsInRect,
  nearestCard,
  overlaps,
  placeNewCards,
  spanned,
  tidyOverlaps,
  type Direction,
} from "./geometry";
import { emptyLayout } from "./layout";
import { ResearchStore } from "./store.svelte";
import type { SuggestionIndex } from "./suggestion-index.svelte";

vi.mock("@/kit/announce", () => ({ announce: vi.fn() }));

const entry = (id: string, fields: Partial<CardEntry> = {}): CardEntry => ({
  id,
  path: `${id}.md`,
  kind: "note",
  created: `2026-01-01T00:00:${id.padStart(2, "0").slice(-2)}Z`,
  topics: [],
  connections: [],
  connectionNotes: {},
  note: "",
  ...fields,
});

/** A core that removes and restores cards in memory. */
function memoryCore(board: Board) {
  const removed = new Map<string, CardEntry>();
  const service = {
    load: async () => structuredClone(board),
    saveLayout: vi.fn(async (_p: string, layout: Layout) => {
      board.layout = layout;
      return null;
    }),
    save: async (_p: string, path: string, card: Card) => ({ ...card, path }) as CardEntry,
    remove: async (_p: string, path: string) => {
      const card = board.cards.find((c) => c.path === path)!;
      removed.set(`t-${card.id}`, card);
      board.cards = board.cards.filter((c) => c !== card);
      return `t-${card.id}`;
    },
    restore: async (_p: string, token: string) => {
      const card = removed.get(token)!;
      board.cards.push(card);
      return card;
    },
    create: async (_p: string, draft: Partial<Card>) => {
      const card = entry(`n${board.cards.length}`, draft);
      board.cards.push(card);
      return card;
    },
    texts: async (_p: string, paths: string[]) => paths.map(() => null),
  };
  return service as unknown as ResearchService;
}

/** A board on `layout`, whose cards are one plain card for each place unless given. */
async function boardOf(
  layout: Layout,
  cards = Object.keys(layout.cards).map((id) => entry(id)),
): Promise<BoardController> {
  const store = new ResearchStore({
    project: "/p",
    service: memoryCore({ exists: true, cards, layout, problems: [] }),
  });
  await store.load();
  return new BoardController(store);
}

const heights = () => 160;

/** Animation frames that the test runs itself, at the times it gives; undone by unstubAllGlobals. */
function framesByHand(reduced: () => boolean) {
  const frames: FrameRequestCallback[] = [];
  vi.stubGlobal("requestAnimationFrame", (step: FrameRequestCallback) => frames.push(step));
  vi.stubGlobal("cancelAnimationFrame", () => frames.splice(0));
  vi.stubGlobal("matchMedia", () => ({ matches: reduced() }));
  return { frames, run: (now: number) => frames.splice(0).forEach((step) => step(now)) };
}

describe("placing and moving", () => {
  it("places new cards newest first without overlaps, and keeps old places", () => {
    const layout = emptyLayout();
    layout.cards.old = { x: 24, y: 24 };
    const cards = ["old", "1", "2", "3", "4", "5"].map((id) => entry(id));
    const placed = placeNewCards(layout, cards, { x: 0, y: 0, width: 800, height: 600 }, heights);
    expect(placed.cards.old).toEqual({ x: 24, y: 24 });
    const rects = Object.values(placed.cards).map((p) => ({
      ...p,
      width: CARD_WIDTH,
      height: 160,
    }));
    for (const [i, a] of rects.entries()) {
      for (const b of rects.slice(i + 1)) expect(overlaps(a, b)).toBe(false);
    }
    expect(placed.cards["5"]).toEqual({ x: 272, y: 24 });
  });

  it("lets a card dropped into a group join it, and the last drawn of two", () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 100, y: 0 }, c: { x: 800, y: 0 } };
    layout.groups = [
      { id: "g1", name: "", cards: ["a"], named: false, arranged: false },
      { id: "g2", name: "", cards: ["b"], named: false, arranged: false },
    ];
    const moved = moveCards(layout, ["c"], -680, 0, heights);
    expect(moved.groups.find((g) => g.id === "g2")!.cards).toEqual(["b", "c"]);
    expect(moved.groups.find((g) => g.id === "g2")!.arranged).toBe(true);
  });

  // A group of a and b with room between them; a dropped card covering a by 12 px or more goes
  // to the nearest free place in the group (here above it: no half column fits between them).
  it.each([
    ["covers a by 10 px and stays", 234, { x: 234, y: 36 }],
    ["covers a by 14 px and moves", 230, { x: 230, y: 36 - 192 }],
  ])("lets a card that joins a group and %s", (_, x, expected) => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 20, y: 36 }, b: { x: 516, y: 36 }, c: { x: 1200, y: 600 } };
    layout.groups = [{ id: "g", name: "", cards: ["a", "b"], named: false, arranged: false }];
    const moved = moveCards(layout, ["c"], x - 1200, 36 - 600, heights);
    expect(moved.groups[0]!.cards).toEqual(["a", "b", "c"]);
    expect(moved.cards.c).toEqual(expected);
  });

  it("pushes loose cards out of a group that a card joined, and out of a group just made", () => {
    const layout = emptyLayout();
    // The group spans x 0 to 760; the stray lies left of it, and c far off.
    layout.cards = {
      a: { x: 20, y: 36 },
      b: { x: 516, y: 36 },
      stray: { x: -300, y: 60 },
      c: { x: 900, y: 900 },
    };
    layout.groups = [{ id: "g", name: "", cards: ["a", "b"], named: false, arranged: false }];
    // Dropped on a, c goes to the nearest free place, left of a, and the group grows over the stray.
    const dropped = moveCards(layout, ["c"], 20 - 900, 36 - 900, heights);
    expect(dropped.groups[0]!.cards).toEqual(["a", "b", "c"]);
    expect(dropped.cards.c).toEqual({ x: -228, y: 36 });
    const area = groupRect(dropped, dropped.groups[0]!, heights)!;
    const strayRect = (made: Layout) => ({ ...made.cards.stray!, width: CARD_WIDTH, height: 160 });
    expect(overlaps(strayRect(dropped), area)).toBe(false);
    expect(dropped.cards.a).toEqual(layout.cards.a);

    // Grouping a and a loose card next to it covers a stray 12 px: it goes; one 6 px in stays.
    for (const [x, pushed] of [
      [500, true],
      [506, false],
    ] as const) {
      const loose = { ...layout, groups: [], cards: { a: { x: 20, y: 36 }, d: { x: 272, y: 36 } } };
      loose.cards = { ...loose.cards, stray: { x, y: 60 } } as typeof loose.cards;
      const made = groupCards(loose, ["a", "d"], heights);
      const rect = groupRect(made, made.groups.at(-1)!, heights)!;
      expect(made.groups.at(-1)!.cards).toEqual(["a", "d"]);
      expect(overlaps(strayRect(made), rect)).toBe(!pushed);
      if (!pushed) expect(made.cards.stray).toEqual({ x, y: 60 });
    }
  });
});

describe("a chosen spot", () => {
  it("places new cards next to it for 20 seconds, then in reading order again", async () => {
    const layout = emptyLayout();
    layout.cards.old = { x: 600, y: 400 };
    const cards = [entry("old"), entry("1"), entry("2")];
    const board = await boardOf(layout, cards);
    const { store } = board;
    board.viewport = { width: 1200, height: 900 };
    board.chooseSpot({ x: 712, y: 424 }, 1000);
    board.placeNew(1000 + 19_999);
    const near = store.layout.cards;
    // The spot itself is taken by the old card: the newest goes to the nearest free spot, and
    // the next one starts a column to the right.
    for (const id of ["1", "2"]) {
      expect(Math.hypot(near[id]!.x - 600, near[id]!.y - 400)).toBeLessThan(400);
      const rect = { ...near[id]!, width: CARD_WIDTH, height: board.heights(id) };
      expect(overlaps(rect, { x: 600, y: 400, width: CARD_WIDTH, height: 96 })).toBe(false);
    }
    expect(
      overlaps(
        { ...near["1"]!, width: CARD_WIDTH, height: 96 },
        { ...near["2"]!, width: CARD_WIDTH, height: 96 },
      ),
    ).toBe(false);

    await store.createAt({ kind: "note", note: "late" });
    board.placeNew(1000 + 20_000);
    const late = store.cards.find((card) => card.note === "late")!;
    // In reading order from the top left of the view.
    expect(store.layout.cards[late.id]).toEqual({ x: 24, y: 64 + 24 });
  });
});

describe("new cards in the graph view", () => {
  it("get a canvas place and graph places in rows of 3 from the graph's spot", async () => {
    const layout = emptyLayout();
    layout.view = { ...layout.view, mode: "graph" };
    layout.cards.old = { x: 24, y: 88, graph: { x: 5, y: 5 } };
    const cards = ["old", "1", "2", "3", "4"].map((id) => entry(id));
    const store = new ResearchStore({
      project: "/p",
      service: memoryCore({ exists: true, cards, layout, problems: [] }),
    });
    await store.load();
    const board = new BoardController(store);
    board.graphSpot = () => ({ x: 100.4, y: -50 });
    board.placeNew();
    const graphOf = (id: string) => store.layout.cards[id]!.graph;
    // Newest first, as on the canvas.
    expect(["4", "3", "2", "1"].map(graphOf)).toEqual([
      { x: 100, y: -50 },
      { x: 316, y: -50 },
      { x: 532, y: -50 },
      { x: 100, y: 42 },
    ]);
    expect(graphOf("old")).toEqual({ x: 5, y: 5 });
    expect(store.layout.cards["1"]).toMatchObject({ x: expect.any(Number), y: expect.any(Number) });
  });
});

describe("the board", () => {
  it("removes 40 cards and brings all back to their places and groups with one Undo", async () => {
    const ids = Array.from({ length: 40 }, (_, i) => `c${i}`);
    const layout = emptyLayout();
    ids.forEach((id, i) => (layout.cards[id] = { x: (i % 8) * 248, y: Math.floor(i / 8) * 200 }));
    layout.groups = [
      { id: "g1", name: "Heat", cards: ids.slice(0, 10), named: true, arranged: true },
    ];
    const board = await boardOf(layout);
    const { store } = board;
    board.selection = ids;
    await board.removeSelection();
    expect(store.cards).toEqual([]);
    expect(notices.current?.text).toBe("Removed 40 cards");
    await notices.current!.actions[0]!.run();
    expect(store.cards).toHaveLength(40);
    expect(store.layout.cards).toEqual(layout.cards);
    expect(store.layout.groups).toEqual([
      expect.objectContaining({ id: "g1", name: "Heat", cards: ids.slice(0, 10) }),
    ]);
  });

  it("names the card that went when another of the selection couldn't, and says why", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 248, y: 0 } };
    const files: Board = {
      exists: true,
      cards: [entry("a", { note: "Tides" }), entry("b", { note: "Moon" })],
      layout,
      problems: [],
    };
    const service = memoryCore(files);
    const remove = service.remove.bind(service);
    service.remove = async (project, path) => {
      if (path === "a.md") throw new Error("The card file is read-only.");
      return remove(project, path);
    };
    const store = new ResearchStore({ project: "/p", service });
    await store.load();
    const board = new BoardController(store);
    board.selection = ["a", "b"];
    await board.removeSelection();
    expect(store.cards.map((card) => card.id)).toEqual(["a"]);
    expect(notices.current).toMatchObject({
      text: 'Removed "Moon"',
      detail: "The card file is read-only.",
    });
  });

  it("lets cards removed elsewhere leave the selection, and the panel its room", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 248, y: 0 } };
    const files: Board = { exists: true, cards: [entry("a"), entry("b")], layout, problems: [] };
    const store = new ResearchStore({ project: "/p", service: memoryCore(files) });
    await store.load();
    const board = new BoardController(store);
    board.selection = ["a", "b"];
    files.cards = [entry("b")];
    await store.load();
    board.dropGone();
    expect(board.selection).toEqual(["b"]);
    files.cards = [];
    await store.load();
    board.dropGone();
    expect(board.selection).toEqual([]);
    expect(board.rightInset).toBe(0);
  });

  it("applies tidy proposals as one step that a single undo takes back", async () => {
    const titles = [
      "Ocean heat content rising",
      "Ocean heat uptake in deep water",
      "Measuring ocean heat with floats",
      "Sourdough bread starter care",
      "Baking sourdough bread at home",
      "Sourdough bread hydration",
    ];
    const cards = titles.map((title, i) => entry(`c${i}`, { title }));
    const layout = emptyLayout();
    cards.forEach((card, i) => (layout.cards[card.id] = { x: i * 248, y: 0 }));
    const board = await boardOf(layout, cards);
    const { store } = board;
    await board.startTidy();
    expect(board.tidy).toMatchObject({ state: "preview" });
    if (board.tidy?.state !== "preview") return;
    const [first] = board.tidy.proposals;
    board.renameProposal(first!.id, "Warm seas");
    // The preview shows the groups in place; nothing is saved or recorded until applying.
    expect(board.shown.groups.map((g) => g.name)).toEqual(["Warm seas", "Sourdough bread"]);
    expect(store.layout).toMatchObject({ cards: layout.cards, groups: [] });
    expect(store.canUndo).toBe(false);
    board.applyTidy();
    expect(store.layout.groups.map((g) => [g.name, g.named])).toEqual([
      ["Warm seas", true],
      ["Sourdough bread", true],
    ]);
    board.undo();
    expect(store.layout.cards).toEqual(layout.cards);
    expect(store.layout.groups).toEqual([]);
  });

  it("puts the tidied groups where they cover no card that stays", async () => {
    const titles = ["Ocean heat rising", "Ocean heat uptake", "Ocean heat floats", "Violin bow"];
    const cards = titles.map((title, i) => entry(`c${i}`, { title }));
    const layout = emptyLayout();
    // The card that stays lies first, where the board starts.
    cards.forEach((card, i) => (layout.cards[card.id] = { x: 24 + ((i + 1) % 4) * 248, y: 24 }));
    const board = await boardOf(layout, cards);
    const { store } = board;
    await board.startTidy();
    board.applyTidy();
    const [group] = store.layout.groups;
    expect(group!.cards).toEqual(["c0", "c1", "c2"]);
    const rect = groupRect(store.layout, group!, board.heights)!;
    const loose = { ...store.layout.cards.c3!, width: CARD_WIDTH, height: board.heights("c3") };
    expect(store.layout.cards.c3).toEqual(layout.cards.c3);
    expect(overlaps(rect, loose)).toBe(false);
  });
});

describe("writing a new card on the board", () => {
  it("puts the note where its draft lay, also when a chosen spot decided that", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 24, y: 88 } };
    const board = await boardOf(layout);
    const { store } = board;
    board.viewport = { width: 1000, height: 700 };
    const first = board.draftSpot("note");
    // Beside the card that is there, in reading order.
    expect(first).toEqual({ x: 24 + 248, y: 88 });
    board.keepDraftSpot(first, "note", Promise.resolve());
    await board.addNote("Beside a");
    expect(store.layout.cards[board.selection[0]!]).toEqual(first);

    board.chooseSpot({ x: 600, y: 500 });
    const second = board.draftSpot("note");
    board.keepDraftSpot(second, "note", Promise.resolve());
    await board.addNote("Near the spot");
    expect(second).toEqual({ x: 600 - 112, y: 500 - 24 });
    expect(store.layout.cards[board.selection[0]!]).toEqual(second);
  });

  it("keeps the next draft off a card still being made, and off it once it is there", async () => {
    const board = await boardOf(emptyLayout());
    board.viewport = { width: 1000, height: 700 };
    const first = board.draftSpot("quote");
    expect(first).toEqual({ x: 24, y: 88 });
    let made!: () => void;
    board.keepDraftSpot(first, "quote", new Promise<void>((resolve) => (made = resolve)));
    const second = board.draftSpot("link");
    expect(
      overlaps(
        { ...first, width: CARD_WIDTH, height: 190 },
        { ...second, width: CARD_WIDTH, height: 150 },
      ),
    ).toBe(false);

    // Made elsewhere after all (it failed, say): its place is free again.
    made();
    await Promise.resolve();
    expect(board.draftSpot("link")).toEqual(first);
    await board.addQuote("Made where the draft lay", "");
    expect(board.draftSpot("link")).toEqual(second);
  });

  it("puts each card where its draft lay when a second is written while the first is made", async () => {
    const board = await boardOf(emptyLayout());
    const { store } = board;
    board.viewport = { width: 1000, height: 700 };
    const create = store.createAt.bind(store);
    const made: (() => void)[] = [];
    vi.spyOn(store, "createAt").mockImplementation(async (draft) => {
      await new Promise<void>((resolve) => made.push(resolve));
      return create(draft);
    });
    // In the view's order: the draft's place is kept before its card is asked for.
    const drafts = ["First", "Second"].map((text) => {
      const place = board.draftSpot("note");
      let kept!: () => void;
      board.keepDraftSpot(place, "note", new Promise<void>((resolve) => (kept = resolve)));
      const adding = board.addNote(text).finally(kept);
      return { text, place, adding };
    });
    for (const [at, { adding }] of drafts.entries()) {
      made[at]!();
      await adding;
    }
    for (const { text, place } of drafts) {
      const card = store.cards.find(({ note }) => note === text)!;
      expect(store.layout.cards[card.id]).toEqual(place);
    }
  });
});

describe("clearing overlaps", () => {
  it("pushes cards down within a group, then groups and loose cards in reading order", () => {
    const layout = emptyLayout();
    layout.cards = {
      a: { x: 0, y: 0 },
      b: { x: 100, y: 50 },
      c: { x: 0, y: 250 },
      d: { x: 600, y: 0 },
      e: { x: 600, y: 100 },
      f: { x: 2000, y: 0 },
    };
    layout.groups = [
      { id: "g", name: "", cards: ["a", "b"], named: false, arranged: true },
      { id: "h", name: "", cards: ["e"], named: false, arranged: true },
    ];
    const tidied = tidyOverlaps(layout, heights);
    // b goes 24 below a; the group then reaches down to 364, so c goes 24 below that.
    expect(tidied.cards.b).toEqual({ x: 100, y: 184 });
    expect(tidied.cards.c).toEqual({ x: 0, y: 388 });
    // Group h's rectangle starts 36 above e, inside the loose d: the whole group moves.
    expect(tidied.cards.e).toEqual({ x: 600, y: 220 });
    expect(tidied.cards.a).toEqual(layout.cards.a);
    expect(tidied.cards.d).toEqual(layout.cards.d);
    expect(tidied.cards.f).toEqual(layout.cards.f);
    expect(tidyOverlaps(tidied, heights)).toBe(tidied);
  });

  it("makes a move that lands on a card push it away in the same step", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 600, y: 0 } };
    const board = await boardOf(layout);
    const { store } = board;
    board.selection = ["b"];
    board.moveSelection(-590, 10);
    // b lands below a's top, so a comes first in reading order and b goes 24 below its 96.
    expect(store.layout.cards.b).toEqual({ x: 10, y: 120 });
    board.undo();
    expect(store.layout.cards).toEqual(layout.cards);
  });
});

describe("groups and arranging", () => {
  it("groups the selection as a masonry that leaves its old group, and ungroups it again", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 300, y: 500 }, b: { x: 40, y: 40 }, c: { x: 900, y: 40 } };
    layout.groups = [{ id: "old", name: "Old", cards: ["a", "c"], named: true, arranged: true }];
    const board = await boardOf(layout);
    board.selection = ["a", "b"];
    expect(board.groupSelection()).toBe(true);
    const made = board.store.layout.groups.at(-1)!;
    // Ordered by place: b is above a, so b takes the first column at the selection's top left.
    expect(made).toMatchObject({ cards: ["b", "a"], named: false, arranged: true });
    expect(board.store.layout.cards.b).toEqual({ x: 40, y: 40 });
    expect(board.store.layout.cards.a).toEqual({ x: 40 + 248, y: 40 });
    expect(board.store.layout.groups[0]!.cards).toEqual(["c"]);
    expect(board.store.undoLabel).toBe("Group cards");
    // The new group's name field opens.
    expect(board.renaming).toBe(made.id);

    board.selection = ["a"];
    board.ungroupSelection();
    expect(board.store.layout.groups.map((g) => g.id)).toEqual(["old"]);
    expect(board.store.layout.cards.a).toEqual({ x: 40 + 248, y: 40 });
    expect(board.store.undoLabel).toBe("Ungroup");
  });

  it("moves a group with its cards as one step, and marks it arranged", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 40, y: 40 }, b: { x: 288, y: 40 }, c: { x: 900, y: 40 } };
    layout.groups = [{ id: "g", name: "Two", cards: ["a", "b"], named: true, arranged: false }];
    const board = await boardOf(layout);
    board.moveGroup("g", 100.4, -20);
    expect(board.store.layout.cards).toEqual({
      a: { x: 140, y: 20 },
      b: { x: 388, y: 20 },
      c: { x: 900, y: 40 },
    });
    expect(board.store.layout.groups[0]!.arranged).toBe(true);
    expect(board.store.undoLabel).toBe("Move group");
    board.undo();
    expect(board.store.layout).toMatchObject({ cards: layout.cards, groups: layout.groups });
  });

  it("sorts by title with numbers read as numbers, and records nothing when already sorted", async () => {
    const titles = ["Wave 10", "wave 2", "Algae", "Wave 1"];
    const cards = titles.map((title, i) => entry(`c${i}`, { title }));
    const layout = emptyLayout();
    cards.forEach((card, i) => (layout.cards[card.id] = { x: i * 300, y: i * 7 }));
    const board = await boardOf(layout, cards);
    board.arrange("title");
    const order = Object.entries(board.store.layout.cards)
      .sort(([, a], [, b]) => a.y - b.y || a.x - b.x)
      .map(([id]) => board.store.card(id)!.title);
    expect(order).toEqual(["Algae", "Wave 1", "wave 2", "Wave 10"]);
    expect(board.store.undoLabel).toBe("Sort by title");

    const { announce } = await import("@/kit/announce");
    board.arrange("title");
    expect(announce).toHaveBeenLastCalledWith("The cards are already in that order.");
    board.undo();
    expect(board.store.layout.cards).toEqual(layout.cards);
  });

  it("packs groups in rows and keeps each group's cards together, loose cards below", async () => {
    const ids = ["a", "b", "c", "d", "e"];
    const layout = emptyLayout();
    ids.forEach((id, i) => (layout.cards[id] = { x: 40 + i * 500, y: 40 + (i % 2) * 400 }));
    layout.groups = [{ id: "g", name: "Two", cards: ["d", "b"], named: true, arranged: true }];
    const board = await boardOf(layout);
    board.arrange("align");
    const after = board.store.layout;
    const rect = groupRect(after, after.groups[0]!, board.heights)!;
    for (const id of ["a", "c", "e"]) {
      const card = { ...after.cards[id]!, width: CARD_WIDTH, height: board.heights(id) };
      expect(overlaps(rect, card)).toBe(false);
      expect(after.cards[id]!.y).toBeGreaterThan(rect.y + rect.height);
    }
    expect(after.cards.b!.y).toBe(after.cards.d!.y);
  });
});

describe("keys on a card", () => {
  const key = (name: string, fields: Partial<KeyboardEvent> = {}) =>
    ({
      key: name,
      altKey: false,
      shiftKey: false,
      ctrlKey: false,
      metaKey: false,
      ...fields,
    }) as KeyboardEvent;

  // A plus of cards around "m"; "diagonal" is nearer to it than "right" but lies off the line,
  // and "level" lies half a pixel below it.
  const plus = emptyLayout();
  plus.cards = {
    m: { x: 500, y: 500 },
    up: { x: 520, y: 200 },
    down: { x: 480, y: 800 },
    left: { x: 100, y: 540 },
    right: { x: 840, y: 500 },
    diagonal: { x: 650, y: 620 },
    level: { x: 500, y: 500.5 },
  };

  it.each<[Direction, string, string | null]>([
    ["up", "m", "up"],
    ["down", "m", "down"],
    ["left", "m", "left"],
    ["right", "m", "right"],
    // Nothing lies left of the leftmost card.
    ["left", "left", null],
  ])("goes %s from %s to %s", (direction, from, expected) => {
    expect(nearestCard(plus, from, direction, heights)).toBe(expected);
  });

  it("selects the cards that a rectangle drawn either way touches", () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 300, y: 0 }, c: { x: 0, y: 400 } };
    // From below right to above left, just reaching into b and missing c's top by a pixel.
    const rect = spanned({ x: 301, y: 399 }, { x: 100, y: 100 });
    expect(cardsInRect(layout, rect, heights)).toEqual(["a", "b"]);
    expect(cardsInRect(layout, spanned({ x: 230, y: 170 }, { x: 290, y: 380 }), heights)).toEqual(
      [],
    );
  });

  it("moves the focus with arrows, and extends the selection with Shift", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 300, y: 0 }, c: { x: 300, y: 300 } };
    const board = await boardOf(layout);
    board.selection = ["a"];
    expect(cardKey(board, "a", key("ArrowRight"))).toBe("b");
    expect(board.selection).toEqual(["a"]);
    expect(cardKey(board, "b", key("ArrowDown", { shiftKey: true }))).toBe("c");
    expect(board.selection).toEqual(["a", "b", "c"]);
    expect(cardKey(board, "c", key(" "))).toBe("c");
    expect(board.selection).toEqual(["a", "b"]);
    expect(cardKey(board, "c", key("x"))).toBeNull();
    // Enter opens the card alone in the detail panel.
    expect(cardKey(board, "c", key("Enter"))).toBe("c");
    expect(board.selection).toEqual(["c"]);
  });

  it("gives the one tab stop to the card focused last, else to the first in reading order", async () => {
    const layout = emptyLayout();
    // The store lists them in another order than they lie; "gone" keeps a place but no card.
    layout.cards = {
      b: { x: 300, y: 0 },
      c: { x: 0, y: 300 },
      a: { x: 40, y: 0 },
      gone: { x: 0, y: 0 },
    };
    const board = await boardOf(
      layout,
      ["c", "b", "a", "unplaced"].map((id) => entry(id)),
    );
    expect(tabStopCard(board.shown.cards, board.store.cards, null)).toBe("a");
    expect(tabStopCard(board.shown.cards, board.store.cards, "c")).toBe("c");
    expect(tabStopCard(board.shown.cards, board.store.cards, "gone")).toBe("a");
    expect(tabStopCard(board.shown.cards, board.store.cards, "unplaced")).toBe("a");
    const empty = await boardOf(emptyLayout(), []);
    expect(tabStopCard(empty.shown.cards, empty.store.cards, null)).toBeNull();
  });

  it("removes the selection with Delete and goes on to the nearest card that stays", async () => {
    const layout = emptyLayout();
    layout.cards = {
      a: { x: 0, y: 0 },
      b: { x: 300, y: 0 },
      c: { x: 0, y: 300 },
      d: { x: 300, y: 300 },
    };
    const board = await boardOf(layout);
    board.selection = ["a", "b"];
    // b, to the right, goes too: d is the nearest to the right that stays.
    expect(cardKey(board, "a", key("Delete"))).toBe("d");
    await vi.waitFor(() => expect(board.store.cards.map((card) => card.id)).toEqual(["c", "d"]));
    // The last card has nowhere to send the focus.
    board.selection = [];
    expect(cardKey(board, "c", key("Backspace"))).toBe("d");
    await vi.waitFor(() => expect(board.store.cards.map((card) => card.id)).toEqual(["d"]));
    expect(cardKey(board, "d", key("Delete"))).toBe("d");
  });

  it("nudges the selection by 8, or 48 with Shift, as one step per burst", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 300, y: 0 } };
    const board = await boardOf(layout);
    board.selection = ["a", "b"];
    cardKey(board, "a", key("ArrowRight", { altKey: true }));
    cardKey(board, "a", key("ArrowRight", { altKey: true }));
    cardKey(board, "a", key("ArrowDown", { altKey: true, shiftKey: true }));
    expect(board.store.layout.cards.a).toEqual({ x: 16, y: 48 });
    expect(board.store.layout.cards.b).toEqual({ x: 316, y: 48 });
    board.undo();
    expect(board.store.layout.cards.a).toEqual({ x: 0, y: 0 });
    expect(board.store.layout.cards.b).toEqual({ x: 300, y: 0 });
    // A card that is not selected becomes the selection before it moves.
    board.selection = ["a"];
    cardKey(board, "b", key("ArrowLeft", { altKey: true }));
    expect(board.selection).toEqual(["b"]);
    expect(board.store.layout.cards.b).toEqual({ x: 292, y: 0 });
    expect(board.store.layout.cards.a).toEqual({ x: 0, y: 0 });
  });

  it("brings a card into view with a 24 px margin, moving no further than needed", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 2000, y: 100 } };
    const board = await boardOf(layout);
    board.viewport = { width: 1000, height: 700 };
    board.store.setView({ ...board.camera, x: 0, y: 0, zoom: 1 });
    board.reveal("a");
    expect(board.camera).toMatchObject({ x: -24, y: -64 - 24 });
    board.reveal("b");
    expect(board.camera.x).toBe(2000 + CARD_WIDTH + 24 - 1000);
    expect(board.camera.y).toBe(-88);
  });

  it("shows everything centred in the part of the view that the panel leaves", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 } };
    const board = await boardOf(layout);
    board.viewport = { width: 1000, height: 700 };
    // The card is 224 by 96; the bars take 64 above and below, the open panel 412 on the right.
    board.showEverything();
    expect(board.camera).toMatchObject({ zoom: 1, x: 112 - 500, y: 48 - 350 });
    board.selection = ["a"];
    board.showEverything();
    expect(board.camera).toMatchObject({ zoom: 1, x: 112 - 294, y: 48 - 350 });
    // A card that the panel would cover is brought out from under it.
    board.store.setView({ ...board.camera, x: -700, y: -302 });
    board.reveal("a");
    expect(board.camera.x).toBe(224 + 24 - 588);
  });

  it("keeps a revealed card clear of a header that wraps onto a second row", async () => {
    const layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 0, y: 1000 } };
    const board = await boardOf(layout);
    board.viewport = { width: 720, height: 700 };
    board.topInset = 130;
    board.store.setView({ ...board.camera, x: -24, y: 0, zoom: 1 });
    board.reveal("a");
    expect(board.camera.y).toBe(-130 - 24);
    // The bottom bar still takes its 64.
    board.reveal("b");
    expect(board.camera.y).toBe(1000 + 96 + 24 - (700 - 64));
  });

  it("brings a group's name along with a card in the group's top row, not with one below", async () => {
    const layout = emptyLayout();
    layout.cards = { top: { x: 0, y: 1000 }, below: { x: 0, y: 1184 }, far: { x: 0, y: 3000 } };
    layout.groups = [{ id: "g", name: "N", cards: ["top", "below"], named: true, arranged: true }];
    const board = await boardOf(layout);
    board.viewport = { width: 1000, height: 700 };
    // The view shows world y from camera y + 64 to camera y + 636.
    board.store.setView({ ...board.camera, x: 0, y: 2000, zoom: 1 });
    board.reveal("top");
    // The group's rectangle starts 36 above the card, its name 16 above that.
    expect(board.camera.y).toBe(1000 - 36 - 16 - 24 - 64);
    board.store.setView({ ...board.camera, y: 2000 });
    board.reveal("below");
    expect(board.camera.y).toBe(1184 - 24 - 64);
  });

  it("moves the camera for a command over 360 ms, or at once for reduced motion", async () => {
    const board = await boardOf(emptyLayout());
    board.viewport = { width: 1000, height: 700 };
    let reduced = false;
    const { frames, run } = framesByHand(() => reduced);
    try {
      board.zoomBy(2);
      // Pressed again in flight, the zoom goes on from where the first one was going.
      board.zoomBy(1.25);
      run(1000);
      expect(board.camera.zoom).toBe(1);
      run(1180);
      expect(board.camera.zoom).toBeGreaterThan(1.25);
      expect(board.camera.zoom).toBeLessThan(2.5);
      run(1360);
      expect(board.camera).toMatchObject({ zoom: 2.5, x: 300, y: 210 });
      expect(frames).toEqual([]);
      reduced = true;
      board.actualSize();
      expect(board.camera).toMatchObject({ zoom: 1, x: 0, y: 0 });
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("moves the graph's camera for a command over 360 ms too, and at once for the wheel", async () => {
    const board = await boardOf(emptyLayout());
    board.store.setView({ ...board.store.layout.view, graph: { x: 0, y: 0, zoom: 1 } });
    const graph = new GraphController(board.store, {} as SuggestionIndex);
    graph.viewport = { width: 1000, height: 700 };
    const { frames, run } = framesByHand(() => false);
    try {
      graph.zoomBy(2);
      run(1000);
      run(1180);
      expect(graph.camera.zoom).toBeGreaterThan(1);
      expect(graph.camera.zoom).toBeLessThan(2);
      run(1360);
      expect(graph.camera).toEqual({ zoom: 2, x: 250, y: 175 });
      graph.actualSize();
      run(2000);
      run(2360);
      expect(graph.camera).toEqual({ zoom: 1, x: 0, y: 0 });
      // The wheel zooms around the pointer at once.
      graph.zoomBy(2, { x: 100, y: 100 });
      expect(graph.camera).toEqual({ zoom: 2, x: 50, y: 50 });
      expect(frames).toEqual([]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
