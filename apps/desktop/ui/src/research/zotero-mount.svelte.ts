import { untrack } from "svelte";
import type { Group } from "@/bridge/research";
import { zoteroSyncService } from "@/bridge/zotero-sync";
import { notices } from "@/kit/notices.svelte";
import { settings } from "@/settings/store.svelte";
import { zoteroAccount } from "@/settings/zotero-account.svelte";
import type { ResearchStore } from "./store.svelte";
import {
  browserNetwork,
  ZoteroSyncController,
  ZoteroSyncControllers,
  type SyncControllerOptions,
} from "./zotero-sync.svelte";

/** What a window gives the Zotero control of each research space it shows. */
export interface ZoteroWindow {
  /** The window's controllers, for "Sync research with Zotero". */
  all: ZoteroSyncControllers;
  /** Opens Settings at the Zotero section. */
  openSettings(): void;
}

/**
 * What of the groups the Zotero collection mirrors: their ids, the names of the named ones and
 * their members. Moving or resizing a group changes none of it.
 */
export function groupsKey(groups: readonly Group[]): string {
  return JSON.stringify(
    groups.map((group) => [group.id, group.named ? group.name : "", [...group.cards].sort()]),
  );
}

/** How a controller reads `store`'s space again, and what of its board it follows. */
export function spaceOf(store: ResearchStore): Pick<SyncControllerOptions, "reload" | "board"> {
  return {
    reload: (announce, read) => {
      void store.load(read);
      if (announce) store.announce("cards");
    },
    board: () => [store.cards, groupsKey(store.placed.groups)],
  };
}

/** The controller of a shown space, `name` being "Library" or the project's title. */
export function zoteroController(
  store: ResearchStore,
  name: string,
  all: ZoteroSyncControllers,
): ZoteroSyncController {
  return new ZoteroSyncController({
    root: store.project,
    name,
    commands: zoteroSyncService,
    network: browserNetwork,
    storage: localStorage,
    uploadFiles: () => settings.current.zoteroUploadFiles,
    account: () => {
      const account = zoteroAccount.account;
      return account
        ? { libraries: account.libraries, chosen: settings.current.zoteroLibrary }
        : null;
    },
    ...spaceOf(store),
    notify: (text) => notices.show(text),
    authFailed: () => (zoteroAccount.authFailed = true),
    authAccepted: () => (zoteroAccount.authFailed = false),
    all,
  });
}

/**
 * Runs `controller` while the calling component lives: it starts, hears of every change of the
 * cards and of the groups, resumes once the account is connected again, and goes with the view.
 */
export function followSpace(controller: ZoteroSyncController, store: ResearchStore): void {
  $effect(() => {
    void zoteroAccount.load();
    void controller.start();
    return () => controller.dispose();
  });
  // The board as first read is where the changes start from, also when the view came before it.
  let read = false;
  const groups = $derived(groupsKey(store.placed.groups));
  $effect(() => {
    void store.cards;
    void groups;
    if (!store.loaded) return;
    if (!read) {
      read = true;
      return;
    }
    untrack(() => controller.touched());
  });
  $effect(() => {
    const connected = zoteroAccount.account !== null && !zoteroAccount.authFailed;
    if (connected && controller.failure?.kind === "auth") untrack(() => void controller.resume());
  });
}
