import { expect, test } from "vitest";
import { relativeTime } from "./format";

const NOW = Date.UTC(2025, 5, 20, 12);
const minutesAgo = (minutes: number) => NOW - minutes * 60_000;

test.each([
  [-5, "Just now"],
  [0.99, "Just now"],
  [59.9, "59 min ago"],
  [60, "1 hour ago"],
  [24 * 60 - 1, "23 hours ago"],
  [24 * 60, "Yesterday"],
  [6 * 24 * 60, "6 days ago"],
])("%d minutes ago reads %j", (minutes, text) => {
  expect(relativeTime(minutesAgo(minutes), NOW)).toBe(text);
});

test("after a week it is the date, with the year only when that is another one", () => {
  expect(relativeTime(minutesAgo(7 * 24 * 60), NOW)).toMatch(/^\D*1[34]\D*$/);
  expect(relativeTime(minutesAgo(365 * 24 * 60), NOW)).toContain("2024");
});
