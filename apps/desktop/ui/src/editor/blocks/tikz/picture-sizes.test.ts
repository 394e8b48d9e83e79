// @vitest-environment jsdom
import { beforeEach, expect, test } from "vitest";
import { bodyFingerprint, storedSize, storeSize } from "./picture-sizes";

beforeEach(() => localStorage.clear());

test("a body is named by its 32-bit FNV-1a hash and its length, both in base 36", () => {
  // FNV-1a of "a" is 0xe40c292c.
  expect(bodyFingerprint("a")).toBe(`${(0xe40c292c).toString(36)}-1`);
  expect(bodyFingerprint("x".repeat(40))).toMatch(/-14$/);
});

test("sizes outlive the page, and the 200 most recently shown stay", () => {
  storeSize("first", { x: 10, y: 20 });
  for (let index = 0; index < 199; index++) storeSize(`body ${index}`, { x: 1, y: 1 });
  storeSize("first", { x: 10, y: 30 });
  storeSize("one more", { x: 2, y: 2 });
  expect(storedSize("first")).toEqual({ x: 10, y: 30 });
  expect(storedSize("body 0")).toBeNull();
  expect(storedSize("body 1")).toEqual({ x: 1, y: 1 });
  expect(Object.keys(JSON.parse(localStorage.getItem("orvu.pictureSizes")!))).toHaveLength(200);
});

test("damaged entries read as unknown", () => {
  localStorage.setItem(
    "orvu.pictureSizes",
    JSON.stringify({ [bodyFingerprint("a")]: { width: "wide", height: 3 } }),
  );
  expect(storedSize("a")).toBeNull();
  localStorage.setItem("orvu.pictureSizes", "{not json");
  expect(storedSize("a")).toBeNull();
  storeSize("a", { x: 4, y: 5 });
  expect(storedSize("a")).toEqual({ x: 4, y: 5 });
});
