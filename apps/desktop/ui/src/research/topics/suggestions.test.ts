import { describe, expect, it } from "vitest";
import type { CardEntry } from "@/bridge/research";
import { emptyLayout } from "../layout";
import { layoutGraph } from "../graph-layout";
import { buildModel, type TopicSource } from "./model";
import { boardSuggestions, cardSuggestions, linkReason, suggestedTopics } from "./suggestions";
import { cardEntry } from "@test/cards";

const source = (id: string, title: string, topics: string[] = []): TopicSource => ({
  id,
  title,
  description: "",
  note: "",
  quote: "",
  topics,
  text: "",
});

const SOURCES = [
  source("a", "Ocean heat content rising"),
  source("b", "Ocean heat uptake in deep water"),
  source("c", "Sourdough bread starter care"),
  source("d", "Baking sourdough bread at home"),
  source("e", "Violin bow technique basics"),
];

const none = { excluded: () => false };

describe("suggested connections", () => {
  it("pairs the cards that share words, with the words they share", () => {
    const model = buildModel(SOURCES);
    const pairs = boardSuggestions(model, none).map(({ pair, terms }) => [pair.join(" "), terms]);
    expect(pairs).toEqual([
      ["c d", ["sourdough bread"]],
      ["a b", ["Ocean heat"]],
    ]);
  });

  it("leaves out connected and ignored pairs, and a card shares none with itself", () => {
    const model = buildModel(SOURCES);
    const excluded = { excluded: (a: string, b: string) => a === "a" && b === "b" };
    expect(cardSuggestions(model, "a", excluded)).toEqual([]);
    expect(cardSuggestions(model, "e", none)).toEqual([]);
  });

  it.each([
    [["Heat"], [], "Both have the topic Heat"],
    [["Heat", "Sea"], ["ocean"], "Both have the topics Heat and Sea"],
    [[], ["ocean heat", "floats"], "Both mention ocean heat and floats"],
    [[], [], "They use similar words"],
  ])("gives the reason %j %j", (topics, terms, reason) => {
    expect(linkReason(topics, terms)).toBe(reason);
  });
});

describe("the graph's layout", () => {
  const card = (id: string): CardEntry => cardEntry(id, { note: id });

  it("is the same for the same input, and keeps the nodes apart", () => {
    const cards = ["a", "b", "c", "d", "e", "f"].map(card);
    const layout = emptyLayout();
    layout.groups = [
      { id: "g1", name: "Sea", named: true, arranged: false, cards: ["a", "b", "c"] },
    ];
    const edges = [
      { a: "a", b: "d", weight: 2 },
      { a: "e", b: "f", weight: 0.6 },
    ];
    const first = layoutGraph(cards, layout, edges, () => 52);
    const second = layoutGraph(cards, structuredClone(layout), edges, () => 52);
    expect([...second.nodes]).toEqual([...first.nodes]);
    expect(first.halos.map((halo) => halo.name)).toEqual(["Sea"]);
    const nodes = [...first.nodes.values()];
    for (const [index, a] of nodes.entries()) {
      for (const b of nodes.slice(index + 1)) {
        expect(Math.abs(a.x - b.x) >= 184 || Math.abs(a.y - b.y) >= 52).toBe(true);
      }
    }
  });

  it("keeps a loose card at its pinned place", () => {
    const layout = emptyLayout();
    layout.cards.a = { x: 0, y: 0, graph: { x: 500, y: -300 } };
    const { nodes } = layoutGraph(
      [card("a"), card("b")],
      layout,
      [{ a: "a", b: "b", weight: 2 }],
      () => 52,
    );
    expect(nodes.get("a")).toMatchObject({ x: 500, y: -300 });
  });
});

describe("suggested topics", () => {
  const board = [
    source("a", "Ocean heat content rising", ["Climate"]),
    source("b", "Ocean heat uptake in deep water"),
    source("c", "Sourdough bread starter care"),
    source("d", "Baking sourdough bread at home", ["Baking"]),
    source("e", "Violin bow technique basics"),
    source("f", "Climate and ocean heat"),
  ];
  const model = buildModel(board);

  it("offers the group's name, then the board's topics the card has words for, then its words", () => {
    expect(suggestedTopics(model, "f", { topics: [], refused: [], group: "Warm seas" })).toEqual([
      "Warm seas",
      "Climate",
    ]);
    // No group: a board topic first, then a pair that some cards share.
    expect(suggestedTopics(model, "f", { topics: [], refused: [], group: null })).toEqual([
      "Climate",
      "Ocean heat",
    ]);
  });

  it("leaves out what the card has or refused, compared folded, and words it already has", () => {
    const offered = suggestedTopics(model, "f", {
      topics: ["climate"],
      refused: ["OCEAN HEAT"],
      group: null,
    });
    expect(offered.map((topic) => topic.toLowerCase())).not.toContain("climate");
    expect(offered.map((topic) => topic.toLowerCase())).not.toContain("ocean heat");
    expect(suggestedTopics(model, "e", { topics: [], refused: [], group: null })).toEqual([]);
  });
});
