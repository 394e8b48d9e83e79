import type { Place } from "@/bridge/research";
import { afterEach, expect, test, vi } from "vitest";
import { DrawnPlaces, MOVED_AT_ONCE } from "./drawn-places.svelte";

afterEach(() => vi.unstubAllGlobals());

function framesByHand() {
  const frames: FrameRequestCallback[] = [];
  vi.stubGlobal("requestAnimationFrame", (step: FrameRequestCallback) => frames.push(step));
  vi.stubGlobal("cancelAnimationFrame", () => frames.splice(0));
  return { frames, run: () => frames.splice(0).forEach((step) => step(0)) };
}

/** `count` cards in a row of columns, the first few of them in the view at the origin. */
function row(count: number, y: number): Record<string, Place> {
  return Object.fromEntries(
    Array.from({ length: count }, (_, index) => [`c${index}`, { x: index * 248, y }]),
  );
}

const view = { x: 0, y: 0, width: 1000, height: 700 };
const height = () => 100;

/** The cards drawn where `places` has them. */
const drawnAt = (drawn: DrawnPlaces, places: Record<string, Place>) =>
  Object.keys(places).filter((id) => drawn.places[id] === places[id]);

test("a move of a few cards, and cards that come or go, are drawn at once", () => {
  const { frames } = framesByHand();
  const drawn = new DrawnPlaces(() => view, height);
  const before = row(MOVED_AT_ONCE + 50, 0);
  drawn.follow(before);
  expect(drawn.places).toBe(before);

  const after: Record<string, Place> = {
    ...before,
    c1: { x: 5000, y: 5000 },
    c2: { x: 9000, y: 0 },
    late: { x: 0, y: 0 },
  };
  delete after.c0;
  drawn.follow(after);
  expect(drawn.places).toBe(after);
  expect(drawn.moving).toBe(false);
  expect(frames).toHaveLength(0);
});

test("a move of hundreds draws the cards near the view first and the rest over frames", () => {
  const { frames, run } = framesByHand();
  const drawn = new DrawnPlaces(() => view, height);
  const before = row(250, 0);
  drawn.follow(before);
  // All move far down; c20 comes up into the view from out of sight, c249 goes.
  const after = row(250, 4000);
  after.c20 = { x: 300, y: 300 };
  delete after.c249;
  drawn.follow(after);

  // The view and a column around it: the six cards there before, and the one that comes.
  expect(drawnAt(drawn, after)).toEqual(["c0", "c1", "c2", "c3", "c4", "c5", "c20"]);
  expect(drawn.places.c249).toBeUndefined();
  expect(drawn.places.c6).toBe(before.c6);
  expect(drawn.moving).toBe(true);

  run();
  expect(drawnAt(drawn, after)).toHaveLength(7 + MOVED_AT_ONCE);
  run();
  expect(drawnAt(drawn, after)).toHaveLength(7 + 2 * MOVED_AT_ONCE);
  run();
  expect(drawn.places).toBe(after);
  expect(drawn.moving).toBe(false);
  expect(frames).toHaveLength(0);
});

test("the cards near the view as it is now go first, toward the latest places", () => {
  const { frames, run } = framesByHand();
  let camera = view;
  const drawn = new DrawnPlaces(() => camera, height);
  drawn.follow(row(400, 0));
  drawn.follow(row(400, 4000));

  // The camera moves on to cards that would have waited, and the places change again.
  camera = { ...view, x: 90 * 248 };
  const latest = row(400, 8000);
  drawn.follow(latest);
  expect(drawnAt(drawn, latest)).toEqual(["c89", "c90", "c91", "c92", "c93", "c94", "c95"]);
  expect(drawn.places.c0).toEqual({ x: 0, y: 4000 });
  expect(drawn.places.c50).toEqual({ x: 50 * 248, y: 0 });
  let count = 0;
  for (; frames.length > 0; count++) run();
  expect(count).toBe(4);
  expect(drawn.places).toBe(latest);
});
