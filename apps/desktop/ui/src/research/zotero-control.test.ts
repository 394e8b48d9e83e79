// @vitest-environment jsdom
import { flushSync, mount, tick, unmount } from "svelte";
import { describe, expect, it, onTestFinished, vi } from "vitest";
import type { ZoteroAccount } from "@/bridge/zotero-account";
import type { ZoteroLink } from "@/bridge/zotero-sync";
import ZoteroControl from "./ZoteroControl.svelte";
import {
  controlNames,
  controlText,
  failureAction,
  footerLabel,
  statusRowText,
  switchExplanation,
  switchOpensSettings,
  syncNowDisabled,
  type ControlState,
} from "./zotero-control";
import { ZoteroSyncController, type SyncCommands } from "./zotero-sync.svelte";

// jsdom measures nothing, so nothing is resized.
globalThis.ResizeObserver ??= class {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
};

const NOW = Date.parse("2026-03-10T12:00:00Z");
const account: ZoteroAccount = {
  username: "ada",
  userId: 7,
  libraries: [
    { ref: { type: "user", id: 7 }, name: "My Library", writable: false },
    { ref: { type: "group", id: 12 }, name: "Lab", writable: true },
  ],
};

function state(changes: Partial<ControlState> = {}): ControlState {
  return {
    linked: true,
    library: { type: "group", id: 12 },
    status: "idle",
    syncing: false,
    failure: null,
    lastSynced: NOW - 5 * 60_000,
    account,
    chosen: null,
    space: "Paper",
    switching: false,
    ...changes,
  };
}

const failure = (kind: string, message = "Something went wrong.") => ({
  kind,
  message,
  retryAfter: null,
});

describe("the Zotero control", () => {
  it.each<[string, Partial<ControlState>, string | null]>([
    ["off", { linked: false }, null],
    ["a refused key", { status: "error", failure: failure("auth") }, "Reconnect Zotero"],
    [
      "a deleted collection",
      { status: "error", failure: failure("collectionMissing") },
      "Collection deleted",
    ],
    ["another failure", { status: "error", failure: failure("other") }, "Sync failed"],
    ["offline", { status: "offline" }, "Offline"],
    ["a rate limit", { status: "waiting", failure: failure("rateLimited") }, "Sync paused"],
    ["the first sync", { status: "syncing", syncing: true, lastSynced: null }, "Syncing"],
    ["a later sync", { status: "syncing", syncing: true }, "Synced 5 min ago"],
    ["idle", {}, "Synced 5 min ago"],
  ])("says what it is doing: %s", (_, changes, text) => {
    expect(controlText(state(changes), NOW)).toBe(text);
  });

  it("is named by its text, or as the way to turn sync on", () => {
    expect(controlNames(null)).toEqual({ title: "Sync with Zotero", label: "Zotero sync" });
    expect(controlNames("Offline")).toEqual({
      title: "Zotero: Offline",
      label: "Zotero sync: Offline",
    });
  });
});

describe("the Zotero popover", () => {
  it.each<[string, Partial<ControlState>, string]>([
    ["no account", { linked: false, account: null }, "Connect a Zotero account in Settings first."],
    [
      "linked",
      {},
      "These cards stay in Orvu / Paper in Lab. Turning it off leaves everything in Zotero as it is.",
    ],
    [
      "a writable library",
      { linked: false },
      "Keeps these cards in Orvu / Paper in Lab, and brings changes made in Zotero back here.",
    ],
    [
      "a key that writes nowhere",
      { linked: false, account: { ...account, libraries: [account.libraries[0]] } },
      "Your Zotero key can't write to any library. Create a key with write access in Settings.",
    ],
    [
      "a group the account no longer lists",
      { library: { type: "group", id: 99 } },
      "These cards stay in Orvu / Paper in a group library. Turning it off leaves everything in Zotero as it is.",
    ],
  ])("explains the switch: %s", (_, changes, text) => {
    expect(switchExplanation(state(changes))).toBe(text);
  });

  it.each<[string, Partial<ControlState>, string]>([
    ["syncing", { status: "syncing", syncing: true }, "Syncing with Zotero..."],
    ["offline", { status: "offline" }, "Offline. Orvu syncs again when you're back online."],
    [
      "waiting",
      { status: "waiting", failure: failure("rateLimited") },
      "Zotero asked Orvu to wait.",
    ],
    [
      "failed",
      { status: "error", failure: failure("other", "Zotero broke."), lastSynced: NOW - 30_000 },
      "Sync failed. Last synced just now",
    ],
    // Said once, in the callout with its way out, and not again in the row above it.
    [
      "key refused",
      { status: "error", failure: failure("auth", "Reconnect."), lastSynced: NOW - 600_000 },
      "Sync failed. Last synced 10 min ago",
    ],
    [
      "key refused, never synced",
      { status: "error", failure: failure("auth"), lastSynced: null },
      "Sync failed",
    ],
    ["synced", { lastSynced: NOW - 30_000 }, "Synced just now"],
  ])("shows the state of sync: %s", (_, changes, text) => {
    expect(statusRowText(state(changes), NOW)).toBe(text);
  });

  it("offers Sync now unless a sync, a switch or a deleted collection is in the way", () => {
    expect(syncNowDisabled(state())).toBe(false);
    expect(syncNowDisabled(state({ failure: failure("offline") }))).toBe(false);
    expect(syncNowDisabled(state({ failure: failure("auth") }))).toBe(false);
    for (const changes of [
      { syncing: true },
      { switching: true },
      { failure: failure("collectionMissing") },
    ]) {
      expect(syncNowDisabled(state(changes))).toBe(true);
    }
  });

  it("offers a way out of failures that need the user", () => {
    expect(failureAction(state({ failure: failure("auth", "Reconnect.") }))).toEqual({
      message: "Reconnect.",
      action: { label: "Reconnect", does: "settings" },
    });
    expect(failureAction(state({ failure: failure("collectionMissing") }))).toEqual({
      message: "The Zotero collection for these cards was deleted.",
      action: { label: "Create it again", does: "relink" },
    });
    expect(failureAction(state({ failure: failure("rateLimited") }))).toBeNull();
    expect(failureAction(state({ linked: false, failure: failure("auth") }))).toBeNull();
  });

  it("sends the user without an account to Settings", () => {
    const alone = state({ linked: false, account: null });
    expect(footerLabel(alone)).toBe("Open Zotero settings");
    expect(footerLabel(state())).toBe("Zotero settings");
    expect(switchOpensSettings(alone, true)).toBe(true);
    expect(switchOpensSettings(state({ linked: false }), true)).toBe(false);
  });
});

describe("the Zotero control in a header", () => {
  const link: ZoteroLink = {
    library: { type: "group", id: 12 },
    collection: "ROOT0000",
    groups: {},
  };

  async function shown(options: { linked: boolean; account: ZoteroAccount | null }) {
    let linked = options.linked;
    const commands = {
      space: vi.fn(async () => (linked ? link : null)),
      enable: vi.fn<SyncCommands["enable"]>(async () => {
        linked = true;
        return { status: "done", result: link };
      }),
      disable: vi.fn(async () => {
        linked = false;
        return null;
      }),
      sync: vi.fn<SyncCommands["sync"]>(async () => ({
        status: "done",
        result: { pulled: 0, pushed: 0, removed: 0, changedFiles: false, notices: [] },
      })),
    };
    const controller = new ZoteroSyncController({
      root: "/p",
      name: "Paper",
      commands,
      network: { online: () => true, watch: () => () => {} },
      storage: { getItem: () => null, setItem: () => {}, removeItem: () => {} },
      uploadFiles: () => false,
      account: () => options.account && { libraries: options.account.libraries, chosen: null },
      reload: () => {},
      board: () => [],
      notify: () => {},
      authFailed: () => {},
    });
    await controller.start();
    const openSettings = vi.fn();
    const view = mount(ZoteroControl, {
      target: document.body,
      props: { controller, account: options.account, chosen: null, space: "Paper", openSettings },
    });
    onTestFinished(() => {
      unmount(view);
      controller.dispose();
    });
    flushSync();
    return { controller, commands, openSettings };
  }

  const control = () => document.querySelector<HTMLButtonElement>("button[aria-haspopup]")!;
  const named = (text: string) =>
    [...document.querySelectorAll<HTMLButtonElement>("button")].find(
      (button) => button.textContent?.trim() === text || button.ariaLabel === text,
    );
  async function settle() {
    for (let round = 0; round < 5; round++) await tick();
    flushSync();
  }

  it("turns sync on from its popover, and Escape closes it", async () => {
    const { commands } = await shown({ linked: false, account });
    expect(control().title).toBe("Sync with Zotero");
    // Off, the control has no status to show: it reads as what it is, not as a lone letter.
    expect(control().textContent?.trim()).toBe("Zotero");
    control().click();
    await settle();
    expect(document.body.textContent).toContain(
      "Keeps these cards in Orvu / Paper in Lab, and brings changes made in Zotero back here.",
    );
    named("Sync with Zotero")?.click();
    await settle();
    expect(commands.enable).toHaveBeenCalledWith("/p", { type: "group", id: 12 }, "Paper");
    expect(commands.sync).toHaveBeenCalledOnce();
    expect(control().getAttribute("aria-label")).toBe("Zotero sync: Synced just now");
    expect(named("Sync with Zotero")?.getAttribute("aria-checked")).toBe("true");

    named("Sync now")?.click();
    await settle();
    expect(commands.sync).toHaveBeenCalledTimes(2);
    document
      .querySelector("[role=dialog]")
      ?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    flushSync();
    expect(document.querySelector("[role=dialog]")).toBeNull();
  });

  it("sends the user without an account to Settings instead of turning sync on", async () => {
    const { commands, openSettings } = await shown({ linked: false, account: null });
    control().click();
    await settle();
    named("Sync with Zotero")?.click();
    await settle();
    expect(openSettings).toHaveBeenCalledOnce();
    expect(commands.enable).not.toHaveBeenCalled();
  });

  it("says why a switch turned on flipped back", async () => {
    const readOnly = {
      ...account,
      libraries: account.libraries.map((library) => ({ ...library, writable: false })),
    };
    const { commands } = await shown({ linked: false, account: readOnly });
    control().click();
    await settle();
    named("Sync with Zotero")?.click();
    await settle();
    expect(commands.enable).not.toHaveBeenCalled();
    expect(named("Sync with Zotero")?.getAttribute("aria-checked")).toBe("false");
    expect(document.querySelector("[role=alert]")?.textContent).toBe(
      "Connect your Zotero account in Settings first.",
    );
  });

  it("offers to make a deleted collection again", async () => {
    const { controller, commands } = await shown({ linked: true, account });
    controller.fail({ kind: "collectionMissing", message: "Gone.", retryAfter: null });
    flushSync();
    expect(control().textContent).toContain("Collection deleted");
    control().click();
    await settle();
    expect(named("Sync now")?.disabled).toBe(true);
    named("Create it again")?.click();
    await settle();
    expect(commands.disable).toHaveBeenCalledOnce();
    expect(commands.enable).toHaveBeenCalledOnce();
    expect(controller.failure).toBeNull();
  });
});
