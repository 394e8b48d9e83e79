// @vitest-environment jsdom
import { expect, test } from "vitest";
import { placeAt } from "./placement";

function rowAt(left: number, right: number): Element {
  const row = document.createElement("button");
  row.getBoundingClientRect = () => new DOMRect(left, 100, right - left, 24);
  return row;
}

test.each([
  ["fits on the right", 10, 200, { x: 202, y: 94 }],
  ["fits only on the left", 500, 690, { x: 262, y: 94 }],
  ["fits on neither side, with more room on the right", 190, 478, { x: 476, y: 94 }],
  ["fits on neither side, with more room on the left", 230, 600, { x: 8, y: 94 }],
])("a submenu beside a row that %s", (_, left, right, corner) => {
  Object.assign(window, { innerWidth: 720, innerHeight: 900 });
  expect(placeAt({ beside: rowAt(left, right) }, { width: 236, height: 280 })).toEqual(corner);
});
