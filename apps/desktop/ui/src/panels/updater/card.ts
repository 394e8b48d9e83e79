import { count } from "@/kit/format";
import { STAGE_TITLES } from "./messages";
import type { UpdateView } from "./updater.svelte";

/** How long "You're up to date" stays when nobody attends to it. */
export const CURRENT_SHOWN_FOR_MS = 6000;

export interface CardText {
  title: string;
  detail: string | null;
}

export function cardText(view: UpdateView): CardText {
  switch (view.kind) {
    case "checking":
      return { title: "Checking for updates...", detail: null };
    case "available":
      return { title: `Orvu ${view.version} is available`, detail: `You have ${view.current}.` };
    case "downloading":
      return { title: `Downloading Orvu ${view.version}...`, detail: null };
    case "installing":
      return {
        title: `Installing Orvu ${view.version}...`,
        detail: "Orvu restarts when it's done.",
      };
    case "restart":
      return {
        title: `Orvu ${view.version} is ready`,
        detail: "Restart Orvu to finish the update.",
      };
    case "current":
      return { title: "You're up to date", detail: `Orvu ${view.version} is the latest version.` };
    case "failed":
      return { title: STAGE_TITLES[view.stage], detail: view.message };
  }
}

/** "And 2 more changes." */
export function moreChanges(more: number): string {
  return `And ${count(more, "more change", "more changes")}.`;
}

/** How far the bar is filled, or null for a bar that runs without end. */
export function progressValue(view: UpdateView): number | null {
  if (view.kind !== "downloading" || !view.total) return null;
  return Math.min(1, Math.max(0, view.received / view.total));
}

const megabytes = (bytes: number) => (bytes / 1_000_000).toFixed(1);

/** "2.5 of 10.0 MB", or "2.5 MB" while the size is unknown. */
export function progressFigures(received: number, total: number | null): string {
  if (total === null) return `${megabytes(received)} MB`;
  return `${megabytes(Math.min(received, total))} of ${megabytes(total)} MB`;
}
