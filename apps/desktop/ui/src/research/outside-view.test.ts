import { expect, test } from "vitest";
import type { CardEntry, Placement } from "@/bridge/research";
import { cardsOutsideView } from "./outside-view";
import { cardEntry } from "@test/cards";

const card = (id: string): CardEntry => cardEntry(id);

const view = { x: 0, y: 0, width: 1000, height: 700 };
const cards = ["a", "b", "unplaced"].map(card);

test.each([
  ["one card in the view", { a: { x: 100, y: 100 }, b: { x: 5000, y: 0 } }, 0],
  // 224 wide: its right edge reaches into the view.
  ["a card whose right part is in the view", { a: { x: -200, y: 0 }, b: { x: 5000, y: 0 } }, 0],
  ["a card just below the view", { a: { x: 0, y: 700 }, b: { x: 5000, y: 0 } }, 2],
  ["every card far away", { a: { x: -3000, y: 0 }, b: { x: 5000, y: 9000 } }, 2],
  ["no card placed", {}, 0],
])("%s", (_, places, outside) => {
  const placed: Placement = { version: 1, cards: places, groups: [] };
  expect(cardsOutsideView(cards, placed, view, () => 100)).toBe(outside);
});
