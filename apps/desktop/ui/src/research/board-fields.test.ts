// @vitest-environment jsdom
// The board's fields that write what was typed once they are left write it also when the store
// flushes, as it does before the project or the research window closes and before Orvu quits.
import { flushSync, mount, unmount } from "svelte";
import { expect, onTestFinished, test, vi } from "vitest";
import type { Card, CardEntry, Draft, Layout, ResearchService } from "@/bridge/research";
import { BoardController } from "./board.svelte";
import { CaptureController } from "./capture.svelte";
import CardDetail from "./CardDetail.svelte";
import { emptyLayout } from "./layout";
import ResearchView from "./ResearchView.svelte";
import { ResearchStore } from "./store.svelte";
import type { SuggestionIndex } from "./suggestion-index.svelte";

// jsdom has none; the board only measures its own size and its tiles' with it.
globalThis.ResizeObserver ??= class {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
};
// Nor this; the board finds a card by its id, which is plain here.
globalThis.CSS ??= { escape: (text: string) => text } as typeof CSS;

const heron: CardEntry = {
  id: "aaaa1111",
  path: "research/aaaa1111-note.md",
  kind: "note",
  created: "2026-01-01T10:00:00Z",
  topics: [],
  connections: [],
  connectionNotes: {},
  note: "Herons wait",
};

/** A board of one card in a group, whose saves reach the core as the files would. */
async function groupedBoard() {
  const layouts: Layout[] = [];
  const saved: Card[] = [];
  const layout: Layout = {
    ...emptyLayout(),
    cards: { [heron.id]: { x: 40, y: 40 } },
    groups: [{ id: "g1", name: "Birds", cards: [heron.id], named: true, arranged: false }],
  };
  const service = {
    load: vi.fn(async () => ({
      exists: true,
      cards: [structuredClone(heron)],
      layout,
      problems: [],
    })),
    saveLayout: vi.fn(async (_project: string, saved: Layout) => {
      layouts.push(structuredClone(saved));
      return null;
    }),
    create: vi.fn(
      async (_project: string, draft: Draft) =>
        ({ ...heron, ...draft, id: "bbbb2222", path: "research/bbbb2222-note.md" }) as CardEntry,
    ),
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
  return { store, layouts, saved };
}

type Core = Awaited<ReturnType<typeof groupedBoard>>;

function researchView(store: ResearchStore) {
  const target = document.createElement("div");
  document.body.append(target);
  const capture = new CaptureController({
    store: () => store,
    shown: () => true,
    focus: () => {},
    show: () => {},
  });
  const view = mount(ResearchView, { target, props: { store, title: "Waves", capture } });
  onTestFinished(() => {
    unmount(view);
    target.remove();
  });
  flushSync();
  return target;
}

// The panel shows no suggestions: nothing here is about them.
const index = { model: null, forCard: () => [], reason: () => "" } as unknown as SuggestionIndex;

function cardPanel(store: ResearchStore) {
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

test("a topic typed in the card panel is added when the board flushes with the focus still in its field", async () => {
  const { store, saved } = await groupedBoard();
  const root = cardPanel(store);
  const field = root.querySelector<HTMLInputElement>('input[aria-label="Add a topic"]')!;
  field.focus();
  field.value = "wading birds";
  field.dispatchEvent(new Event("input", { bubbles: true }));

  await store.flush();

  expect(saved.at(-1)?.topics).toEqual(["wading birds"]);
  expect(store.card(heron.id)?.topics).toEqual(["wading birds"]);
  // Added once: leaving the field afterwards adds nothing more.
  flushSync();
  expect(field.value).toBe("");
  field.blur();
  await store.flush();
  expect(store.history.past.map((step) => step.label)).toEqual(["Add topic"]);
});

test("a group's name typed is written when the board flushes with the focus still in its field", async () => {
  const { store, layouts } = await groupedBoard();
  const root = researchView(store);
  const pill = root.querySelector<HTMLButtonElement>('[data-group="g1"]')!;
  pill.dispatchEvent(new KeyboardEvent("keydown", { key: "F2", bubbles: true }));
  flushSync();
  const field = root.querySelector<HTMLInputElement>('input[aria-label="Name of the group"]')!;
  expect(document.activeElement).toBe(field);
  field.value = "Wading birds";
  field.dispatchEvent(new Event("input", { bubbles: true }));

  await store.flush();

  expect(layouts.at(-1)?.groups.map((group) => group.name)).toEqual(["Wading birds"]);
  // Written once: leaving the field afterwards makes no second step.
  field.blur();
  flushSync();
  await store.flush();
  expect(store.history.past.map((step) => step.label)).toEqual(["Rename group"]);
  expect(root.querySelector('[data-group="g1"]')?.textContent?.trim()).toBe("Wading birds");
});

const chosen = (root: HTMLElement, label: string) => {
  const entry = [...root.querySelectorAll<HTMLButtonElement>("[role=menu] button")].find(
    (button) => button.querySelector(".truncate")?.textContent === label,
  );
  entry!.click();
  flushSync();
};

test.each([
  {
    what: "a note being written on the board",
    open: (root: HTMLElement) => {
      root.querySelector<HTMLButtonElement>('button[title^="Add a note"]')!.click();
      flushSync();
      chosen(root, "Note");
    },
    written: (core: Core) => core.store.card("bbbb2222")?.note,
  },
  {
    what: "a note's text being written again in place",
    open: (root: HTMLElement) => {
      root
        .querySelector(".placed")!
        .dispatchEvent(new MouseEvent("contextmenu", { bubbles: true }));
      flushSync();
      chosen(root, "Edit text");
    },
    written: (core: Core) => core.saved.at(-1)?.note,
  },
])(
  "$what is saved when the board flushes with the focus still in it",
  async ({ open, written }) => {
    const core = await groupedBoard();
    const root = researchView(core.store);
    open(root);
    const field = root.querySelector<HTMLTextAreaElement>('textarea[aria-label="Note"]')!;
    expect(document.activeElement).toBe(field);
    // A form left as it came saves nothing, and stays open.
    await core.store.flush();
    expect(written(core)).toBeUndefined();
    expect(field.isConnected).toBe(true);

    field.value = "Herons wait by the water";
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await core.store.flush();

    expect(written(core)).toBe("Herons wait by the water");
    flushSync();
    expect(root.querySelector('textarea[aria-label="Note"]')).toBeNull();
  },
);
