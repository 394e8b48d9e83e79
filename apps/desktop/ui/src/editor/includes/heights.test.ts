// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { IncludeHeights } from "./heights";

const KEY = "orvu:include-heights";
const stored = () => JSON.parse(localStorage.getItem(KEY) ?? "null");

describe("the heights of included files", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  test("keep the largest height of one text, and start again when the text changes", () => {
    const heights = new IncludeHeights();
    heights.record("blocks", "ch.tex", "Text.", 300.4);
    heights.record("blocks", "ch.tex", "Text.", 200);
    expect(heights.get("blocks", "ch.tex")).toBe(300);
    heights.record("blocks", "ch.tex", "Text, longer.", 250);
    expect(heights.get("blocks", "ch.tex")).toBe(250);
    expect(heights.get("visual", "ch.tex")).toBeUndefined();
  });

  test("are saved a second after the first change, and again on leaving the page", () => {
    const heights = new IncludeHeights();
    heights.record("blocks", "ch.tex", "Text.", 300);
    heights.record("blocks", "b.tex", "a", 80);
    expect(stored()).toBeNull();
    vi.advanceTimersByTime(1000);
    const [[key, height, hash], second] = stored();
    expect([key, height, second[0]]).toEqual(["blocks:ch.tex", 300, "blocks:b.tex"]);
    expect(hash).toMatch(/^[0-9a-z]+:5$/);
    // FNV-1a of "a" is e40c292c, written in base 36 with the length.
    expect(second[2]).toBe(`${(0xe40c292c).toString(36)}:1`);
    heights.record("blocks", "ch.tex", "Text.", 400);
    window.dispatchEvent(new Event("pagehide"));
    expect(stored().map(([name]: [string]) => name)).toEqual(["blocks:b.tex", "blocks:ch.tex"]);
    expect(new IncludeHeights().get("blocks", "ch.tex")).toBe(400);
  });

  test("hold the newest 400 files, and read a damaged store as empty", () => {
    const heights = new IncludeHeights();
    for (let file = 0; file <= 400; file++) heights.record("blocks", `${file}.tex`, "x", 10);
    vi.advanceTimersByTime(1000);
    expect(stored()).toHaveLength(400);
    expect(new IncludeHeights().get("blocks", "0.tex")).toBeUndefined();
    expect(new IncludeHeights().get("blocks", "400.tex")).toBe(10);
    for (const damaged of ["{not json", '{"a": 1}', '[["k", "tall", "h"], 3]']) {
      localStorage.setItem(KEY, damaged);
      expect(new IncludeHeights().get("blocks", "k")).toBeUndefined();
    }
  });
});
