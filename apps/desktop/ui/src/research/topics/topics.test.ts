import { describe, expect, it, vi } from "vitest";
import type { CardEntry } from "@/bridge/research";
import { emptyLayout } from "../layout";
import { groupCards, nameGroup, topicGroups } from "./grouping";
import { buildModel, type TopicSource } from "./model";
import { cleanProposalName } from "./proposal-names";
import { cleanPageText } from "./sources";
import { tidyByTopic, TopicGrouper } from "./tidy";
import { wordKey, wordRuns } from "./tokens";
import { cardEntry } from "@test/cards";

const source = (id: string, title: string, fields: Partial<TopicSource> = {}): TopicSource => ({
  id,
  title,
  description: "",
  note: "",
  quote: "",
  topics: [],
  text: "",
  ...fields,
});

const SUBJECTS = [
  [
    "Ocean heat content rising",
    "Ocean heat uptake in deep water",
    "Measuring ocean heat with floats",
    "Ocean heat and sea level",
  ],
  [
    "Sourdough bread starter care",
    "Baking sourdough bread at home",
    "Sourdough bread hydration",
    "Rye sourdough bread recipes",
  ],
  [
    "Violin bow technique basics",
    "Violin bow practice routine",
    "Tuning the violin bow hair",
    "Violin bow rosin choices",
  ],
];

describe("words", () => {
  it.each([
    ["studies", "study"],
    ["study", "study"],
    ["glasses", "glass"],
    ["bus", "bus"],
    ["cats", "cat"],
    ["analysis", "analysis"],
    ["boxes", "box"],
  ])("%s counts as %s", (word, key) => expect(wordKey(word)).toBe(key));

  it("ends runs at stop words and phrase breaks, and drops a final 's", () => {
    const runs = wordRuns("The ocean's heat, and deep water of Kiel");
    expect(runs.map((run) => run.map((word) => word.written))).toEqual([
      ["ocean", "heat"],
      ["deep", "water"],
      ["Kiel"],
    ]);
  });

  it("reads a saved page without its source line, code and addresses", () => {
    const page =
      "Saved from <https://x.org> on 2024.\n# Heading\n```\ncode here\n```\n> [link text](https://y.org) see https://z.org **bold**";
    expect(cleanPageText(page).replace(/\s+/g, " ").trim()).toBe("Heading link text see bold");
  });
});

describe("grouping", () => {
  it("sorts twelve cards into their three subjects, with plain names", () => {
    const sources = SUBJECTS.flatMap((titles, subject) =>
      titles.map((title, index) => source(`${subject}-${index}`, title)),
    );
    const groups = topicGroups(buildModel(sources));
    expect(groups.map((group) => group.cards.sort())).toEqual([
      ["0-0", "0-1", "0-2", "0-3"],
      ["1-0", "1-1", "1-2", "1-3"],
      ["2-0", "2-1", "2-2", "2-3"],
    ]);
    expect(groups.map((group) => group.name)).toEqual([
      "Ocean heat",
      "Sourdough bread",
      "Violin bow",
    ]);
    expect(topicGroups(buildModel([...sources].reverse()))).toEqual(
      topicGroups(buildModel(sources)),
    );
  });

  it("doesn't group cards whose only shared word is a generic one", () => {
    const model = buildModel([
      source("a", "A paper on glaciers"),
      source("b", "Paper about pianos"),
    ]);
    expect(groupCards(model)).toEqual([]);
  });

  it("names a group by a topic that most of its cards carry", () => {
    const cards = [
      source("a", "Floats in the Atlantic", { topics: ["Ocean Heat"] }),
      source("b", "Floats and the deep sea", { topics: ["ocean heat"] }),
      source("c", "Deep sea floats", { topics: ["Ocean heat"] }),
      source("d", "Deep floats"),
      source("e", "Bread recipes"),
    ];
    const model = buildModel(cards);
    expect(nameGroup(model, [0, 1, 2, 3])).toBe("Ocean Heat");
  });

  it("joins two German names with und", () => {
    const cards = [
      source("a", "Brot und Hefe", { note: "Das ist ein Rezept für Brot mit Hefe und Wasser" }),
      source("b", "Hefe im Brot", { note: "Wie man das Brot mit der Hefe backt" }),
      source("c", "Brot, Hefe", { note: "Ein Brot ist nicht ohne Hefe" }),
    ];
    expect(nameGroup(buildModel(cards), [0, 1, 2])).toMatch(/^(Brot und Hefe|Hefe und Brot)$/);
  });
});

describe("proposal names", () => {
  it.each([
    ["Ocean Heat And Sea Level", "Ocean heat and sea level"],
    ["heat — “water”…", "Heat, water"],
    ["ab, , cd ;", "Ab, cd"],
    ["NASA Data", "NASA Data"],
    ["x".repeat(30) + " " + "y".repeat(40), "X".concat("x".repeat(29), "...")],
  ])("%s becomes %s", (raw, name) => expect(cleanProposalName(raw)).toBe(name));
});

describe("tidy by topic", () => {
  const card = (id: string, title: string): CardEntry => cardEntry(id, { title });

  it("says why when one card or none is loose, and doesn't group", async () => {
    const grouper = new TopicGrouper();
    const group = vi.spyOn(grouper, "group");
    const layout = emptyLayout();
    layout.groups = [{ id: "g", name: "Named", cards: ["b"], named: true, arranged: false }];
    const texts = async () => [];
    expect(await tidyByTopic([card("a", "x"), card("b", "y")], layout, texts, grouper)).toEqual({
      state: "empty",
      reason: "single",
    });
    expect(await tidyByTopic([card("b", "y")], layout, texts, grouper)).toEqual({
      state: "empty",
      reason: "sorted",
    });
    expect(group).not.toHaveBeenCalled();
  });

  it("proposes the groups and names the cards left over", async () => {
    const cards = [
      ...SUBJECTS.flat().map((title, index) => card(`c${index + 10}`, title)),
      card("z", "Something unrelated entirely"),
    ];
    const state = await tidyByTopic(cards, emptyLayout(), async () => [], new TopicGrouper());
    expect(state).toMatchObject({
      state: "preview",
      left: ["z"],
      proposals: [
        { name: "Ocean heat", cards: ["c10", "c11", "c12", "c13"] },
        { name: "Sourdough bread" },
        { name: "Violin bow" },
      ],
    });
  });
});
