// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Board, CardEntry, Group, ResearchService } from "@/bridge/research";
import type { SyncReport } from "@/bridge/zotero-sync";
import { emptyLayout } from "./layout";
import { ResearchStore } from "./store.svelte";
import { followSpace, groupsKey, spaceOf } from "./zotero-mount.svelte";
import { ZoteroSyncController, type SyncCommands } from "./zotero-sync.svelte";

vi.mock("@/bridge/call", () => ({
  call: vi.fn(async () => null),
  callForBytes: vi.fn(async () => new Uint8Array()),
  callWithBytes: vi.fn(async () => null),
}));

const group = (changes: Partial<Group> = {}): Group => ({
  id: "g1",
  name: "Reading",
  cards: ["a", "b"],
  named: true,
  arranged: false,
  x: 10,
  y: 20,
  ...changes,
});

describe("what of the groups Zotero mirrors", () => {
  const before = groupsKey([group()]);

  it.each([
    ["moved and resized", false, group({ x: 400, y: 300, width: 500 })],
    ["arranged", false, group({ arranged: true })],
    ["members listed in another order", false, group({ cards: ["b", "a"] })],
    ["renamed", true, group({ name: "Sources" })],
    ["given another member", true, group({ cards: ["a", "b", "c"] })],
    ["made anew", true, group({ id: "g2" })],
    ["no longer named", true, group({ named: false })],
  ])("a group %s: changed %s", (_, differs, changed) => {
    expect(groupsKey([changed]) !== before).toBe(differs);
  });

  it("ignores the name of an unnamed group", () => {
    const unnamed = groupsKey([group({ named: false })]);
    expect(groupsKey([group({ named: false, name: "Group 2" })])).toBe(unnamed);
  });
});

const card = (title: string): CardEntry => ({
  id: "link0001",
  path: "engine-link0001.md",
  kind: "link",
  title,
  created: "2024-01-01T00:00:00Z",
  topics: [],
  connections: [],
  connectionNotes: {},
  note: "",
});

describe("a shown space's changes and its Zotero passes", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("syncs again for a change made by someone else, not for what a pass wrote itself", async () => {
    // The space's files; a pass writes into them as the core's does.
    const files: Board = {
      exists: true,
      cards: [card("Analytical Engine")],
      layout: emptyLayout(),
      problems: [],
    };
    const service = { load: vi.fn(async () => structuredClone(files)) };
    const store = new ResearchStore({
      project: "/p",
      service: service as unknown as ResearchService,
    });
    let fromZotero: string | null = null;
    const sync = vi.fn<SyncCommands["sync"]>(async () => {
      const result: SyncReport = {
        pulled: 0,
        pushed: 0,
        removed: 0,
        changedFiles: false,
        notices: [],
      };
      if (fromZotero) {
        files.cards = [card(fromZotero)];
        fromZotero = null;
        result.changedFiles = true;
      }
      return { status: "done", result };
    });
    const controller = new ZoteroSyncController({
      root: "/p",
      name: "Paper",
      commands: {
        space: async () => ({ library: { type: "user", id: 1 }, collection: "C", groups: {} }),
        enable: vi.fn(),
        disable: vi.fn(),
        sync,
      },
      network: { online: () => true, watch: () => () => {} },
      storage: { getItem: () => null, setItem: () => {}, removeItem: () => {} },
      uploadFiles: () => false,
      account: () => null,
      ...spaceOf(store),
      notify: () => {},
      authFailed: () => {},
    });
    const stop = $effect.root(() => followSpace(controller, store));
    try {
      // The research window shows the board before it has read the space: that reading is no
      // change either.
      await store.load();
      await vi.advanceTimersByTimeAsync(10_000);
      expect(sync).toHaveBeenCalledOnce();

      fromZotero = "The Analytical Engine";
      await controller.syncNow();
      await vi.advanceTimersByTimeAsync(0);
      expect(store.cards.map((entry) => entry.title)).toEqual(["The Analytical Engine"]);
      await vi.advanceTimersByTimeAsync(10_000);
      expect(sync).toHaveBeenCalledTimes(2);

      // Another program edits the card, and the board reads it again.
      files.cards = [card("Engine")];
      await store.load();
      await vi.advanceTimersByTimeAsync(4_999);
      expect(sync).toHaveBeenCalledTimes(2);
      await vi.advanceTimersByTimeAsync(1);
      expect(sync).toHaveBeenCalledTimes(3);
    } finally {
      controller.dispose();
      stop();
    }
  });
});
