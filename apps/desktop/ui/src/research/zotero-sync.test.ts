import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SyncFailure } from "@/bridge/failure";
import type { SyncReport, ZoteroLink } from "@/bridge/zotero-sync";
import {
  ZoteroSyncController,
  ZoteroSyncControllers,
  type SyncCommands,
} from "./zotero-sync.svelte";
import { syncedText, syncNoticeText } from "./zotero-sync-texts";

const link: ZoteroLink = {
  library: { type: "user", id: 1 },
  collection: "ROOT0000",
  groups: {},
};
const report = (changes: Partial<SyncReport> = {}): SyncReport => ({
  pulled: 0,
  pushed: 0,
  removed: 0,
  changedFiles: false,
  notices: [],
  ...changes,
});

function setUp(
  commands: Partial<SyncCommands> = {},
  account: boolean = true,
  all?: ZoteroSyncControllers,
) {
  let online = true;
  let changed: () => void = () => {};
  const calls = {
    sync: vi.fn<SyncCommands["sync"]>(async () => ({ status: "done", result: report() })),
    enable: vi.fn<SyncCommands["enable"]>(async () => ({ status: "done", result: link })),
    ...commands,
  };
  const stored = new Map<string, string>();
  const events = {
    reloads: [] as boolean[],
    notices: [] as string[],
    authFailures: 0,
    authAccepted: 0,
  };
  // The board as the view shows it: the cards and the groups, each new whenever it changes.
  const board = { cards: {}, groups: "[]" };
  // A change of the board, which the view passes on to the controller as it does every change.
  const change = (cards: boolean, groups = false) => {
    if (cards) board.cards = {};
    if (groups) board.groups = `${board.groups} `;
    controller.touched();
  };
  const controller: ZoteroSyncController = new ZoteroSyncController({
    root: "/p",
    name: "Paper",
    commands: {
      space: async () => link,
      disable: async () => null,
      ...calls,
    },
    network: {
      online: () => online,
      watch: (callback) => {
        changed = callback;
        return () => {};
      },
    },
    storage: {
      getItem: (key) => stored.get(key) ?? null,
      setItem: (key, value) => void stored.set(key, value),
      removeItem: (key) => void stored.delete(key),
    },
    uploadFiles: () => true,
    account: () =>
      account
        ? {
            libraries: [
              { ref: { type: "group", id: 5 }, name: "Lab", writable: false },
              { ref: { type: "user", id: 1 }, name: "Me", writable: true },
            ],
            chosen: null,
          }
        : null,
    reload: (announce, read) => {
      events.reloads.push(announce);
      // What the pass wrote comes onto the board, which tells the controller like any change.
      board.cards = {};
      read();
      controller.touched();
    },
    board: () => [board.cards, board.groups],
    notify: (text) => events.notices.push(text),
    authFailed: () => events.authFailures++,
    authAccepted: () => events.authAccepted++,
    all,
    now: () => 1_000,
  });
  const setOnline = (value: boolean) => {
    online = value;
    changed();
  };
  return { controller, calls, events, stored, setOnline, change };
}

describe("the Zotero sync controller", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("syncs at once, on its timer and after changes have paused, and remembers when", async () => {
    const { controller, calls, stored } = setUp();
    await controller.start();
    expect(calls.sync).toHaveBeenCalledOnce();
    expect(calls.sync).toHaveBeenLastCalledWith("/p", true);
    expect(stored.get("zotero-synced:/p")).toBe("1000");
    expect(controller.status).toBe("idle");

    controller.touched();
    await vi.advanceTimersByTimeAsync(4_000);
    controller.touched();
    await vi.advanceTimersByTimeAsync(4_999);
    expect(calls.sync).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.sync).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(291_000);
    expect(calls.sync).toHaveBeenCalledTimes(3);
    controller.dispose();
  });

  it("retries a busy space after 4 s and a rate limit after what Zotero asked, at least 1 s", async () => {
    const busy = { status: "busy" } as const;
    const answers: (typeof busy | SyncFailure)[] = [
      busy,
      { kind: "rateLimited", message: "Wait.", retryAfter: 0 },
      { kind: "rateLimited", message: "Wait.", retryAfter: null },
    ];
    const sync = vi.fn<SyncCommands["sync"]>(async () => {
      const next = answers.shift();
      if (!next) return { status: "done", result: report() };
      if (next === busy) return next;
      throw next;
    });
    const { controller } = setUp({ sync });
    await controller.start();
    await vi.advanceTimersByTimeAsync(3_999);
    expect(sync).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(1);
    expect(sync).toHaveBeenCalledTimes(2);
    expect(controller.status).toBe("waiting");
    await vi.advanceTimersByTimeAsync(1_000);
    expect(sync).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(59_999);
    expect(sync).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(sync).toHaveBeenCalledTimes(4);
    expect(controller.status).toBe("idle");
    controller.dispose();
  });

  it("reloads the board after files changed and after a failure, and shows the notices", async () => {
    const sync = vi
      .fn<SyncCommands["sync"]>()
      .mockResolvedValueOnce({
        status: "done",
        result: report({ changedFiles: true, notices: ["One.", " ", "Two."] }),
      })
      .mockRejectedValueOnce({ kind: "other", message: "Broken.", retryAfter: null });
    const { controller, events } = setUp({ sync });
    await controller.start();
    await controller.syncNow();
    expect(events.reloads).toEqual([true, false]);
    expect(events.notices).toEqual(["One. Two."]);
    expect(controller.status).toBe("error");
    expect(controller.failure?.message).toBe("Broken.");
    controller.dispose();
  });

  it("takes what a pass wrote for no change, but a change after or during a pass for one", async () => {
    let held: Promise<void> | null = null;
    const sync = vi.fn<SyncCommands["sync"]>(async () => {
      await held;
      return { status: "done", result: report({ changedFiles: true }) };
    });
    const { controller, events, change } = setUp({ sync });
    await controller.start();
    expect(events.reloads).toEqual([true]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(sync).toHaveBeenCalledOnce();

    // Someone else changes a card, then a group, once the pass has ended.
    change(true);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(sync).toHaveBeenCalledTimes(2);
    change(false, true);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(sync).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(sync).toHaveBeenCalledTimes(3);

    // A change during a pass that outlasts the pause is in what the reload reads, yet counts.
    let release = () => {};
    held = new Promise((resolve) => (release = resolve));
    const pass = controller.syncNow();
    change(true);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(sync).toHaveBeenCalledTimes(4);
    held = null;
    release();
    await pass;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(sync).toHaveBeenCalledTimes(5);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(sync).toHaveBeenCalledTimes(5);
    controller.dispose();
  });

  it("pauses while offline or refused, and Sync now tries even while the system says offline", async () => {
    const sync = vi
      .fn<SyncCommands["sync"]>()
      .mockResolvedValueOnce({ status: "done", result: report() })
      .mockRejectedValueOnce({ kind: "auth", message: "Key refused.", retryAfter: null })
      .mockResolvedValue({ status: "done", result: report() });
    const { controller, events, setOnline } = setUp({ sync });
    await controller.start();
    setOnline(false);
    expect(controller.status).toBe("offline");
    await controller.run();
    expect(sync).toHaveBeenCalledOnce();
    await controller.syncNow();
    expect(sync).toHaveBeenCalledTimes(2);
    expect(events.authFailures).toBe(1);
    setOnline(true);
    await vi.advanceTimersByTimeAsync(0);
    // The timer waits for a new key, but a refusal may have been a one-off: Sync now tries.
    await controller.run();
    expect(sync).toHaveBeenCalledTimes(2);
    await controller.syncNow();
    expect(sync).toHaveBeenCalledTimes(3);
    expect(controller.failure).toBeNull();
    expect(events.authAccepted).toBeGreaterThan(0);
    controller.dispose();
  });

  it("links the writable library, and without an account fails and changes nothing", async () => {
    const { controller, calls } = setUp({}, false);
    await controller.enable();
    expect(controller.failure?.message).toBe("Connect your Zotero account in Settings first.");
    expect(calls.enable).not.toHaveBeenCalled();

    const linked = setUp();
    await linked.controller.enable();
    expect(linked.calls.enable).toHaveBeenCalledWith("/p", { type: "user", id: 1 }, "Paper");
    expect(linked.controller.link).toEqual(link);
    expect(linked.calls.sync).toHaveBeenCalledOnce();
    await linked.controller.disable();
    expect(linked.controller.status).toBe("off");
    expect(linked.stored.size).toBe(0);
    linked.controller.dispose();
  });

  it("syncs every linked space of the window on request, and forgets disposed ones", async () => {
    const all = new ZoteroSyncControllers();
    const first = setUp({}, true, all);
    const second = setUp({}, true, all);
    const unlinked = setUp({ space: async () => null }, true, all);
    for (const space of [first, second, unlinked]) await space.controller.start();
    second.controller.fail({ kind: "other", message: "Broken.", retryAfter: null });
    expect(all.anyLinked).toBe(true);

    await all.syncAllNow();
    expect(first.calls.sync).toHaveBeenCalledTimes(2);
    expect(second.calls.sync).toHaveBeenCalledTimes(2);
    expect(second.controller.failure).toBeNull();
    expect(unlinked.calls.sync).not.toHaveBeenCalled();

    first.controller.dispose();
    await all.syncAllNow();
    expect(first.calls.sync).toHaveBeenCalledTimes(2);
    expect(second.calls.sync).toHaveBeenCalledTimes(3);
    second.controller.dispose();
    expect(all.anyLinked).toBe(false);
    unlinked.controller.dispose();
  });
});

describe("the Zotero sync texts", () => {
  it("joins up to three notices and counts the rest", () => {
    expect(syncNoticeText(["A.", "B.", "C."])).toBe("A. B. C.");
    expect(syncNoticeText(["A.", "B.", "", "C.", "D."])).toBe(
      "A. B. 2 more notes from Zotero sync.",
    );
  });

  it("says when the space was last synced", () => {
    const now = Date.UTC(2026, 11, 28, 12);
    const cases: [number | null, string][] = [
      [null, "Not synced yet"],
      [now - 59_000, "Synced just now"],
      [now - 5 * 60_000, "Synced 5 min ago"],
      [now - 61 * 60_000, "Synced 1 hour ago"],
      [now - 23 * 3_600_000, "Synced 23 hours ago"],
      [Date.UTC(2026, 11, 3, 12), "Synced on 3 Dec"],
    ];
    for (const [last, text] of cases) expect(syncedText(last, now)).toBe(text);
  });
});
