// @vitest-environment jsdom
import { flushSync } from "svelte";
import { describe, expect, it, vi } from "vitest";
import type { CardEntry, Layout, ResearchService } from "@/bridge/research";
import { observed } from "@test/observed.svelte";
import type { GraphLayout } from "./graph-layout";
import { GraphController, nodeToward } from "./graph.svelte";
import { emptyLayout } from "./layout";
import { ResearchStore } from "./store.svelte";
import type { SuggestionIndex } from "./suggestion-index.svelte";

describe("arrows in the graph", () => {
  const at = (x: number, y: number) => ({ x, y, height: 52 });
  const layout = {
    nodes: new Map([
      ["m", at(0, 0)],
      ["near", at(200, 0)],
      ["friend", at(600, 40)],
      ["hint", at(-500, 0)],
      ["above", at(20, -300)],
    ]),
  } as unknown as GraphLayout;
  const edges = [
    { a: "friend", b: "m", weight: 2 },
    { a: "m", b: "hint", weight: 0.6 },
  ];

  it.each([
    // A linked node that way wins over a nearer one that isn't linked.
    ["right", { id: "friend", link: "connected" }],
    ["left", { id: "hint", link: "suggested" }],
    // Nothing linked lies above: the nearest node does.
    ["up", { id: "above", link: null }],
    // Ahead by more than a pixel counts, however far to the side.
    ["down", { id: "friend", link: "connected" }],
  ] as const)("goes %s", (direction, expected) => {
    expect(nodeToward(layout, edges, "m", direction)).toEqual(expected);
  });
});

describe("the graph's layout", () => {
  it("is laid out again for a new pin, and not for a camera move", async () => {
    const layout: Layout = emptyLayout();
    layout.cards = { a: { x: 0, y: 0 }, b: { x: 300, y: 0 } };
    const cards = ["a", "b"].map(
      (id) =>
        ({
          id,
          path: `${id}.md`,
          kind: "note",
          note: id,
          created: "",
          topics: [],
          connections: [],
        }) as unknown as CardEntry,
    );
    const service = {
      load: async () => ({ exists: true, cards, layout, problems: [] }),
      saveLayout: async () => null,
    };
    const store = new ResearchStore({
      project: "/p",
      service: service as unknown as ResearchService,
    });
    await store.load();
    const index = { model: null, board: vi.fn(() => []) };
    const graph = new GraphController(store, index as unknown as SuggestionIndex);
    // Drawn as the graph view draws it: a camera move leaves the drawing as it was.
    let drawn = 0;
    const stop = observed(() => {
      drawn++;
      void graph.layout;
      void graph.suggestions;
    });
    try {
      graph.pan(40, 20);
      store.setView({ ...store.layout.view, x: 99 });
      flushSync();
      expect(drawn).toBe(1);
      expect(index.board).toHaveBeenCalledTimes(1);
      store.adjust({
        ...store.layout,
        cards: { ...store.layout.cards, a: { x: 0, y: 0, graph: { x: 500, y: 7 } } },
      });
      flushSync();
      expect(drawn).toBe(2);
      expect(graph.layout.nodes.get("a")).toMatchObject({ x: 500, y: 7 });
    } finally {
      stop();
    }
  });
});
