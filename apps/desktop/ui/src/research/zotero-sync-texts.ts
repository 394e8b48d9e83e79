import type { ZoteroLibraryRef } from "@/bridge/zotero-sync";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const SHOWN_NOTICES = 3;

export type SyncStatus = "off" | "syncing" | "offline" | "waiting" | "error" | "idle";

/** The notices of one synchronisation as one message: at most three, the rest counted. */
export function syncNoticeText(notices: readonly string[]): string {
  const shown = notices.filter((notice) => notice.trim() !== "");
  if (shown.length <= SHOWN_NOTICES) return shown.join(" ");
  const rest = shown.length - 2;
  return [...shown.slice(0, 2), `${rest} more notes from Zotero sync.`].join(" ");
}

/** When the space was last synchronised, for its status row. */
export function syncedText(lastSynced: number | null, now = Date.now()): string {
  if (lastSynced === null) return "Not synced yet";
  const age = now - lastSynced;
  if (age < MINUTE) return "Synced just now";
  if (age < HOUR) return `Synced ${Math.floor(age / MINUTE)} min ago`;
  if (age < DAY) {
    const hours = Math.floor(age / HOUR);
    return hours === 1 ? "Synced 1 hour ago" : `Synced ${hours} hours ago`;
  }
  const day = new Date(lastSynced).toLocaleDateString("en-GB", { day: "numeric", month: "short" });
  return `Synced on ${day}`;
}

/** A library that the account can reach. */
export interface KnownLibrary {
  ref: ZoteroLibraryRef;
  name: string;
  writable: boolean;
}
