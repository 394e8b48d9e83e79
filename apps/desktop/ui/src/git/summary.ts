import { count } from "@/kit/format";
import type { SyncProvider } from "./provider";
import type { SyncState } from "./sync-store.svelte";
import type { GitStatus } from "@/bridge/git";

/** The line of the status bar that opens the sync panel. */
export interface SyncSummary {
  label: string;
  value: string;
  title: string;
}

export function syncSummary(
  state: SyncState,
  status: GitStatus | null,
  provider: SyncProvider | null,
): SyncSummary | null {
  if (state === "loading" || state === "missing") return null;
  if (state === "none") {
    // Named for what it keeps: beside a research board's Zotero sync, "Sync" read as that.
    return {
      label: "Versions",
      value: "Not set up",
      title: "Choose how to keep versions of this project",
    };
  }
  if (!status || !provider) return null;
  const branch = provider.capabilities.branches ? (status.branch.head ?? "Older version") : "";
  const changed = status.changes.length;
  const changes = changed > 0 ? count(changed, "change") : branch ? "" : "Up to date";
  const value = [branch, changes].filter((part) => part !== "").join(", ");
  return { label: provider.name, value, title: `${value}. Open the sync panel.` };
}

/** What the menu offers for the project's way of syncing; nothing before one is chosen. */
export interface MenuCapabilities {
  save: string;
  pull: string;
  push: string;
  remote: boolean;
  history: boolean;
  branches: boolean;
}

export function menuCapabilities(provider: SyncProvider | null): MenuCapabilities | null {
  if (!provider) return null;
  const { terms, capabilities } = provider;
  return {
    save: terms.save,
    pull: terms.pull,
    push: terms.push,
    remote: capabilities.remote,
    history: capabilities.history,
    branches: capabilities.branches,
  };
}

export type SyncTab = "changes" | "history" | "branches";

export interface TabEntry {
  id: SyncTab;
  label: string;
}

export function syncTabs(provider: SyncProvider | null): TabEntry[] {
  const tabs: TabEntry[] = [{ id: "changes", label: "Changes" }];
  if (provider?.capabilities.history) tabs.push({ id: "history", label: "History" });
  if (provider?.capabilities.branches) tabs.push({ id: "branches", label: "Branches" });
  return tabs;
}
