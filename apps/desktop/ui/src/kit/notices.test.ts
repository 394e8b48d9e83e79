// @vitest-environment jsdom
import { flushSync, mount, unmount } from "svelte";
import { afterEach, beforeEach, expect, onTestFinished, test, vi } from "vitest";
import Notices from "./Notices.svelte";
import { notices } from "./notices.svelte";

beforeEach(() => {
  vi.useFakeTimers();
  const view = mount(Notices, { target: document.body });
  onTestFinished(() => unmount(view));
});

afterEach(() => vi.useRealTimers());

function shownAfter(milliseconds: number): string | undefined {
  flushSync();
  vi.advanceTimersByTime(milliseconds);
  flushSync();
  return document.querySelector("[role=status]")?.textContent;
}

test("a notice stays eight seconds, counted afresh for a newer one and after the pointer leaves", () => {
  notices.hint("First");
  expect(shownAfter(7000)).toBe("First");
  notices.show("Second");
  expect(shownAfter(7000)).toBe("Second");

  const toast = document.querySelector("[role=group]");
  toast?.dispatchEvent(new Event("pointerenter"));
  expect(shownAfter(60_000)).toBe("Second");
  toast?.dispatchEvent(new Event("pointerleave"));
  expect(shownAfter(7999)).toBe("Second");
  expect(shownAfter(1)).toBeUndefined();
});

test("the notice that an action shows outlives the one it came from", () => {
  notices.show("Moved", { actions: [{ label: "Undo", run: () => notices.show("Moved back") }] });
  flushSync();
  document.querySelector("button")?.click();
  expect(shownAfter(0)).toBe("Moved back");
});
