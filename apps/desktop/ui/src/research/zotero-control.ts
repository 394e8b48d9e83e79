import type { SyncFailure } from "@/bridge/failure";
import type { ZoteroAccount } from "@/bridge/zotero-account";
import type { ZoteroLibraryRef } from "@/bridge/zotero-sync";
import { libraryName, writableLibrary } from "@/settings/zotero-account.svelte";
import { syncedText, type SyncStatus } from "./zotero-sync-texts";

/** What the Zotero control of a research space draws from. */
export interface ControlState {
  linked: boolean;
  library: ZoteroLibraryRef | null;
  status: SyncStatus;
  syncing: boolean;
  failure: SyncFailure | null;
  lastSynced: number | null;
  /** The connected account, if any. */
  account: ZoteroAccount | null;
  /** The library that a new link would use. */
  chosen: ZoteroLibraryRef | null;
  /** The space as the user knows it: "Library" or the project's title. */
  space: string;
  /** The switch is being turned. */
  switching: boolean;
}

/** The control's own text; none while sync is off. */
export function controlText(state: ControlState, now = Date.now()): string | null {
  if (!state.linked) return null;
  const kind = state.failure?.kind;
  if (kind === "auth") return "Reconnect Zotero";
  if (kind === "collectionMissing") return "Collection deleted";
  if (state.status === "error") return "Sync failed";
  if (state.status === "offline") return "Offline";
  if (state.status === "waiting") return "Sync paused";
  if (state.syncing && state.lastSynced === null) return "Syncing";
  return syncedText(state.lastSynced, now);
}

/** The tooltip and the accessible name of the control. */
export function controlNames(text: string | null): { title: string; label: string } {
  return text === null
    ? { title: "Sync with Zotero", label: "Zotero sync" }
    : { title: `Zotero: ${text}`, label: `Zotero sync: ${text}` };
}

/** The sentence below the switch. */
export function switchExplanation(state: ControlState): string {
  const { space, account } = state;
  if (state.linked) {
    const library = libraryName(account, state.library);
    return `These cards stay in Orvu / ${space} in ${library}. Turning it off leaves everything in Zotero as it is.`;
  }
  if (!account) return "Connect a Zotero account in Settings first.";
  const writable = writableLibrary(account, state.chosen);
  if (!writable) {
    return "Your Zotero key can't write to any library. Create a key with write access in Settings.";
  }
  const library = libraryName(account, writable.ref);
  return `Keeps these cards in Orvu / ${space} in ${library}, and brings changes made in Zotero back here.`;
}

/** The text of the status row, shown while linked. A failure that the popover shows below with
 * its way out is said there alone, so the row keeps to when the space last synced. */
export function statusRowText(state: ControlState, now = Date.now()): string {
  if (state.status === "syncing") return "Syncing with Zotero...";
  if (state.status === "offline") return "Offline. Orvu syncs again when you're back online.";
  if (state.status === "waiting") return "Zotero asked Orvu to wait.";
  if (state.failure && !failureAction(state)) return state.failure.message;
  const synced = syncedText(state.lastSynced, now);
  // Beside a failure, "Synced just now" would read as this sync's outcome.
  if (state.failure && state.lastSynced !== null)
    return `Sync failed. Last ${synced.toLowerCase()}`;
  return state.failure ? "Sync failed" : synced;
}

/** A refused key may be a one-off, so Sync now tries it again; a deleted collection needs relinking. */
export function syncNowDisabled(state: ControlState): boolean {
  return state.syncing || state.switching || state.failure?.kind === "collectionMissing";
}

/** A failure that the popover shows with a way out. */
export interface FailureAction {
  message: string;
  action: { label: "Reconnect"; does: "settings" } | { label: "Create it again"; does: "relink" };
}

export function failureAction(state: ControlState): FailureAction | null {
  const failure = state.failure;
  if (!state.linked || !failure) return null;
  if (failure.kind === "auth") {
    return { message: failure.message, action: { label: "Reconnect", does: "settings" } };
  }
  if (failure.kind === "collectionMissing" || failure.kind === "other") {
    const message =
      failure.kind === "collectionMissing"
        ? "The Zotero collection for these cards was deleted."
        : failure.message;
    return { message, action: { label: "Create it again", does: "relink" } };
  }
  return null;
}

export function footerLabel(state: ControlState): string {
  return !state.linked && !state.account ? "Open Zotero settings" : "Zotero settings";
}

/** Turning the switch on without an account goes to Settings instead. */
export function switchOpensSettings(state: ControlState, on: boolean): boolean {
  return on && !state.linked && !state.account;
}
