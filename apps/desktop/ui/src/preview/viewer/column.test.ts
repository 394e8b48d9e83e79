import { expect, test } from "vitest";
import { keepPoint, keepTop, showWholePage } from "./anchors";
import { Column } from "./column";
import { FIT_PAGE, FIT_WIDTH, level, type ZoomMode } from "./zoom";

const view = { x: 0, y: 0, width: 600, height: 400 };
const columnOf = (mode: ZoomMode, pages = 10, container = view) =>
  new Column(Array(pages).fill({ width: 500, height: 1000 }), mode, container);

test("fitting leaves the margins free, within limits", () => {
  expect(columnOf(FIT_WIDTH)).toMatchObject({ scale: 552 / 500, width: 600, overflows: false });
  expect(columnOf(FIT_PAGE).scale).toBe(352 / 1000);
  expect(columnOf(FIT_WIDTH, 1, { ...view, width: 100 })).toMatchObject({
    scale: 0.25,
    width: 173,
  });
});

test("the visible pages and their neighbours are prepared", () => {
  const around = (y: number) => columnOf(level(1)).pagesAround({ ...view, y });
  expect([0, 2900, 1e6].map(around)).toEqual([
    [0, 1],
    [1, 2, 3, 4],
    [8, 9],
  ]);
});

test("a rebuild leaves the view where it is: in a margin, on a page or in a gap", () => {
  for (const y of [0, 1500, 2050]) {
    const kept = keepTop(columnOf(level(2)), columnOf(level(2), 11), { ...view, x: 70, y });
    expect(kept).toEqual({ x: 70, y });
  }
  expect(keepTop(columnOf(level(1)), columnOf(level(1), 1), { ...view, y: 1544 }).y).toBe(524);
});

test("zooming keeps the point under the pointer, and fitting a page shows all of it", () => {
  const [before, after] = [columnOf(level(1)), columnOf(level(2))];
  const scrolled = { ...view, y: 1044 };
  // 400 by 100 points into the second page, and 450 by 100 pixels into the view.
  const kept = keepPoint({ x: 450, y: 1144 })(before, after, scrolled);
  expect([kept.x + 450, kept.y + 100]).toEqual([24 + 800, after.pages[1].y + 200]);

  const fitted = columnOf(FIT_PAGE);
  expect(showWholePage(before, fitted, scrolled).y).toBe(fitted.pages[1].y - 24);
});
