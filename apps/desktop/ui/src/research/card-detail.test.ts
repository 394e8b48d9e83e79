// @vitest-environment jsdom
import { flushSync, mount, unmount } from "svelte";
import { expect, onTestFinished, test, vi } from "vitest";
import type { Card, CardEntry, ResearchService } from "@/bridge/research";
import { BoardController } from "./board.svelte";
import CardDetail from "./CardDetail.svelte";
import { emptyLayout } from "./layout";
import { ResearchStore } from "./store.svelte";
import type { SuggestionIndex } from "./suggestion-index.svelte";

const heron: CardEntry = {
  id: "aaaa1111",
  path: "research/aaaa1111-note.md",
  kind: "note",
  created: "2026-01-01T10:00:00Z",
  topics: ["birds"],
  connections: [],
  connectionNotes: {},
  note: "Herons wait",
};

/** A board of one card, whose saves reach the core as the card files would be written. */
async function boardOfOne() {
  const saved: Card[] = [];
  const service = {
    load: vi.fn(async () => ({
      exists: true,
      cards: [structuredClone(heron)],
      layout: emptyLayout(),
      problems: [],
    })),
    saveLayout: vi.fn(async () => null),
    save: vi.fn(async (_project: string, path: string, card: Card) => {
      saved.push(structuredClone(card));
      return { ...heron, ...card, path } as CardEntry;
    }),
  };
  const store = new ResearchStore({
    project: "/project",
    service: service as unknown as ResearchService,
    fetchPreviews: () => false,
  });
  await store.load();
  return { store, saved };
}

// The panel shows no suggestions: nothing here is about them.
const index = { model: null, forCard: () => [], reason: () => "" } as unknown as SuggestionIndex;

function panel(store: ResearchStore) {
  const target = document.createElement("div");
  document.body.append(target);
  const board = new BoardController(store);
  const noop = () => {};
  const view = mount(CardDetail, {
    target,
    props: {
      store,
      mode: "canvas",
      index,
      board,
      cards: [store.card(heron.id)!],
      citing: null,
      fetchPreviews: false,
      onClose: noop,
      onOpen: noop,
      onOpenFile: noop,
      onPreview: noop,
      onCite: noop,
      onRemove: noop,
      onConnect: noop,
      spaceOf: () => null,
      otherName: "the library",
    },
  });
  onTestFinished(() => {
    unmount(view);
    board.dispose();
    target.remove();
  });
  flushSync();
  return target;
}

function type(field: HTMLInputElement, text: string) {
  field.focus();
  field.value = text;
  field.dispatchEvent(new Event("input", { bubbles: true }));
  flushSync();
}

test("a topic typed in the card panel is added when the board flushes with the focus still in its field", async () => {
  const { store, saved } = await boardOfOne();
  const root = panel(store);
  const field = root.querySelector<HTMLInputElement>('input[aria-label="Add another"]')!;
  type(field, "wading birds");
  expect(document.activeElement).toBe(field);

  await store.flush();

  expect(saved.at(-1)?.topics).toEqual(["birds", "wading birds"]);
  expect(store.card(heron.id)?.topics).toEqual(["birds", "wading birds"]);
  // Added once: leaving the field afterwards adds nothing more.
  flushSync();
  expect(field.value).toBe("");
  field.blur();
  await store.flush();
  expect(store.history.past.map((step) => step.label)).toEqual(["Add topic"]);
});
