import { expect, test } from "vitest";
import { NearView } from "./near-view.svelte";

test("a card is near the view within a column of it, and a card without a place is not", () => {
  const near = new NearView();
  const view = { x: 0, y: 0, width: 1000, height: 700 };
  const places = { inside: { x: 100, y: 100 }, close: { x: 1200, y: 0 }, far: { x: 1600, y: 0 } };
  near.update(places, view, () => 100);
  expect(["inside", "close", "far", "unplaced"].filter((id) => near.has(id))).toEqual([
    "inside",
    "close",
  ]);

  // The camera moves on, and a card is removed.
  near.update({ close: places.close, far: places.far }, { ...view, x: 1200 }, () => 100);
  expect(["inside", "close", "far"].filter((id) => near.has(id))).toEqual(["close", "far"]);

  // Without a view to follow no card is near.
  near.update({ close: places.close, far: places.far }, null, () => 100);
  expect(["close", "far"].filter((id) => near.has(id))).toEqual([]);
});
