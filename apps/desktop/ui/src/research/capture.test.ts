import { describe, expect, it, vi } from "vitest";
import type { CardEntry, Draft, ResearchService } from "@/bridge/research";
import { notices } from "@/kit/notices.svelte";
import { CaptureController } from "./capture.svelte";
import type { CaptureItem } from "./capture-items";
import { emptyLayout } from "./layout";
import { ResearchStore } from "./store.svelte";

/** A space whose core creates cards, or refuses with `refusal`. */
async function spaceRefusing(refusal: string | null) {
  const service = {
    load: async () => ({ exists: true, cards: [], layout: emptyLayout(), problems: [] }),
    create: vi.fn(async (_project: string, draft: Draft): Promise<CardEntry> => {
      if (refusal) throw new Error(refusal);
      return {
        id: "c1",
        path: "c1.md",
        created: "2026-01-01T00:00:00Z",
        topics: [],
        connections: [],
        connectionNotes: {},
        ...draft,
      } as CardEntry;
    }),
  };
  const store = new ResearchStore({
    project: "/p",
    service: service as unknown as ResearchService,
    fetchPreviews: () => false,
  });
  await store.load();
  return store;
}

/** The capture of a window that shows the board of `store`. */
const captureInto = (store: ResearchStore) =>
  new CaptureController({ store: () => store, shown: () => true, focus: () => {}, show: () => {} });

describe("keeping from the capture dialog", () => {
  const items: CaptureItem[] = [{ type: "text", text: "Tides are slow waves of the sea" }];

  it("closes once the things are kept", async () => {
    const store = await spaceRefusing(null);
    const capture = captureInto(store);
    capture.offer(items);
    await capture.keepCapture("");
    expect(capture.capture).toBeNull();
    expect(store.cards.map((card) => card.quote)).toEqual(["Tides are slow waves of the sea"]);
  });

  it("stays open with its items and says why when nothing could be kept", async () => {
    const store = await spaceRefusing("The research folder is read-only.");
    const capture = captureInto(store);
    capture.offer(items);
    await capture.keepCapture("Why");
    expect(capture.capture).toEqual({
      items,
      busy: false,
      error: "The research folder is read-only.",
    });
    expect(notices.current).toMatchObject({
      text: "Couldn't keep Text snippet",
      detail: "The research folder is read-only.",
    });
  });
});
