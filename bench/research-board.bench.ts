import type { CardEntry } from "@/bridge/research";
import { estimatedHeight, moveCards, placeNewCards } from "@/research/geometry";
import { emptyLayout } from "@/research/layout";
import { topicGroups } from "@/research/topics/grouping";
import { buildModel } from "@/research/topics/model";
import { topicSource } from "@/research/topics/sources";
import { type Figure, medianTime } from "./runner/figure";

const CARDS = 500;
const SUBJECTS = ["ocean heat", "sourdough bread", "violin bow", "glacier melt", "tax policy"];
const WORDS = "floats deep measure home starter technique rosin ice sheet budget vote".split(" ");

/** Cards on a few subjects with some words of their own, as a real board has them. */
function board(): CardEntry[] {
  return Array.from({ length: CARDS }, (_, index) => ({
    id: `card${String(index).padStart(4, "0")}`,
    path: `card${index}.md`,
    kind: "link",
    title: `${SUBJECTS[index % SUBJECTS.length]} ${WORDS[index % WORDS.length]} ${index}`,
    description: `Notes about ${SUBJECTS[(index * 7) % SUBJECTS.length]} and ${WORDS[(index * 3) % WORDS.length]}`,
    created: new Date(Date.UTC(2026, 0, 1, 0, 0, index)).toISOString(),
    topics: [],
    connections: [],
    connectionNotes: {},
    note: index % 3 === 0 ? "Read this again before the talk" : "",
  }));
}

export default async function* (): AsyncIterable<Figure> {
  const cards = board();
  const byId = new Map(cards.map((card) => [card.id, card]));
  const heights = (id: string) => estimatedHeight(byId.get(id));
  const view = { x: 0, y: 0, width: 1440, height: 900 };
  yield {
    name: "placing 500 new research cards",
    value: await medianTime(() => placeNewCards(emptyLayout(), cards, view, heights), 5),
    unit: "ms",
    target: 1000,
  };
  yield {
    name: "Tidy by topic, 500 cards",
    value: await medianTime(
      () => topicGroups(buildModel(cards.map((c) => topicSource(c, null)))),
      3,
    ),
    unit: "ms",
    target: 2000,
  };
  const placed = placeNewCards(emptyLayout(), cards, view, heights);
  const selection = cards.slice(0, 40).map((card) => card.id);
  yield {
    name: "dropping 40 dragged cards on a board of 500",
    value: await medianTime(() => moveCards(placed, selection, 30, 20, heights), 51),
    unit: "ms",
    target: 8,
  };
}
