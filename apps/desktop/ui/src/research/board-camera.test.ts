import { expect, test } from "vitest";
import { DELTA_LINE, DELTA_PAGE, wheelMove } from "./board-camera";

const wheel = (deltaY: number, deltaMode = 0, ctrlKey = false) => ({
  deltaX: 0,
  deltaY,
  deltaMode,
  ctrlKey,
});

test("a wheel pans by pixels, lines or pages, and with Ctrl zooms the same distance", () => {
  expect(wheelMove(wheel(10), 700)).toEqual({ panBy: { x: -0, y: -10 } });
  expect(wheelMove(wheel(3, DELTA_LINE), 700)).toEqual({ panBy: { x: -0, y: -48 } });
  expect(wheelMove(wheel(1, DELTA_PAGE), 700)).toEqual({ panBy: { x: -0, y: -700 } });
  // Scrolling up zooms in, and a line's worth zooms as much as its pixels would.
  const zoomed = wheelMove(wheel(-3, DELTA_LINE, true), 700);
  expect(zoomed).toEqual(wheelMove(wheel(-48, 0, true), 700));
  expect("zoomBy" in zoomed && zoomed.zoomBy).toBeGreaterThan(1);
});
