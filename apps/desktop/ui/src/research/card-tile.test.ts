// @vitest-environment jsdom
import { flushSync, mount, unmount } from "svelte";
import { expect, onTestFinished, test, vi } from "vitest";
import type { CardEntry } from "@/bridge/research";
import CardTile from "./CardTile.svelte";
import type { FetchState } from "./fetches.svelte";
import { groupNames } from "./layout";

// jsdom has none; the tile only measures its own height with it.
globalThis.ResizeObserver ??= class {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
};

const link = (fields: Partial<CardEntry> = {}): CardEntry => ({
  id: "c1",
  kind: "link",
  url: "https://example.org/heat",
  title: "Heat pumps",
  created: "2026-12-01T10:00:00Z",
  topics: [],
  connections: [],
  connectionNotes: {},
  note: "",
  path: "research/heat.md",
  ...fields,
});

function tile(props: Record<string, unknown>) {
  const target = document.createElement("div");
  document.body.append(target);
  const view = mount(CardTile, {
    target,
    props: { card: link(), selected: false, onMeasure: () => {}, ...props } as never,
  });
  onTestFinished(() => {
    unmount(view);
    target.remove();
  });
  flushSync();
  return target;
}

const buttons = (root: HTMLElement) =>
  [...root.querySelectorAll("button")].map((b) => b.textContent);

test("the tile shows the badge and lets screen readers hear it and the group with the meta line", () => {
  const root = tile({ badge: "In the library", group: "Heating" });
  const card = root.querySelector<HTMLElement>("[data-card]")!;
  expect(root.querySelector(".kind")?.textContent).toContain("In the library");
  const meta = document.getElementById(card.getAttribute("aria-describedby")!);
  expect(meta?.textContent).toContain(", In the library, in Heating");
});

test("a failed fetch again says so with Dismiss, not the first fetch's Try again", () => {
  const onDismiss = vi.fn();
  const onRetry = vi.fn();
  const failed: FetchState = { status: "failed", again: true, message: "timed out" };
  const root = tile({
    card: link({ fetched: "2026-12-01T10:00:00Z" }),
    fetchState: failed,
    onDismiss,
    onRetry,
  });
  expect(root.querySelector(".failure")?.textContent).toContain("Couldn't fetch the page again.");
  expect(buttons(root)).toEqual(["Dismiss"]);
  root.querySelector("button")!.click();
  expect(onDismiss).toHaveBeenCalledOnce();
});

test.each([
  ["previews off, never fetched", { fetchPreviews: false }, ["Fetch preview"]],
  ["previews on, never fetched", { fetchPreviews: true }, []],
  [
    "previews off, fetched once",
    { fetchPreviews: false, card: link({ fetched: "2026-12-01T10:00:00Z" }) },
    [],
  ],
  ["first fetch failed", { fetchState: { status: "failed", message: "404" } }, ["Try again"]],
])("a link without preview: %s", (_, props, expected) => {
  const root = tile({ onRetry: () => {}, onFetch: () => {}, ...props });
  expect(buttons(root)).toEqual(expected);
});

test("a card's group is the first that lists it, and only a named one counts", () => {
  const group = (id: string, name: string, named: boolean) => ({
    id,
    name,
    named,
    arranged: true,
    cards: ["c1"],
  });
  const layout = (...groups: ReturnType<typeof group>[]) => ({ groups }) as never;
  expect(groupNames(layout(group("a", "Heat", true), group("b", "Cold", true))).get("c1")).toBe(
    "Heat",
  );
  expect(groupNames(layout(group("a", "", false), group("b", "Cold", true))).has("c1")).toBe(false);
  expect(groupNames(layout()).has("c1")).toBe(false);
});

test("the tile's More button opens the card menu below itself", () => {
  const onMore = vi.fn();
  const root = tile({ onMore });
  const more = root.querySelector<HTMLButtonElement>('[aria-label="More for Heat pumps"]')!;
  more.click();
  expect(onMore).toHaveBeenCalledWith(more);
  expect(tile({}).querySelector('[aria-haspopup="menu"]')).toBeNull();
});
