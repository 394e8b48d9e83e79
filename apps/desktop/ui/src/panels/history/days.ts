/** How the times of a file's versions read. */
import type { Snapshot } from "@/bridge/history";
import { relativeTime } from "@/kit/format";

const DAY_MS = 86_400_000;
const TAGS = { save: null, restore: "Before restore", external: "Replaced" };

export interface Day {
  heading: string;
  versions: Snapshot[];
}

/** Consecutive versions of the same local calendar day share a heading. */
export function groupByDay(versions: readonly Snapshot[], now: number): Day[] {
  const days: Day[] = [];
  for (const version of versions) {
    const heading = dayHeading(version.time, now);
    const day = days.at(-1);
    if (day?.heading === heading) day.versions.push(version);
    else days.push({ heading, versions: [version] });
  }
  return days;
}

export function dayHeading(time: number, now: number): string {
  // Rounded, because a day on which the clocks change is an hour longer or shorter.
  const daysAgo = Math.round((midnightOf(now) - midnightOf(time)) / DAY_MS);
  if (daysAgo === 0) return "Today";
  if (daysAgo === 1) return "Yesterday";
  const date = new Date(time);
  const format = (parts: Intl.DateTimeFormatOptions) => date.toLocaleDateString(undefined, parts);
  if (daysAgo > 1 && daysAgo < 7) return format({ weekday: "long" });
  const thisYear = date.getFullYear() === new Date(now).getFullYear();
  return format({
    day: "numeric",
    month: "long",
    ...(thisYear ? { weekday: "long" } : { year: "numeric" }),
  });
}

export function clockTime(time: number): string {
  return new Date(time).toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
}

/** Why the version was kept; null for an ordinary save. */
export function reasonTag({ reason }: Snapshot): string | null {
  return TAGS[reason];
}

/** Empty from the age of one day on. */
export function recentAge(time: number, now: number): string {
  return now - time < DAY_MS ? relativeTime(time, now) : "";
}

function midnightOf(time: number): number {
  return new Date(time).setHours(0, 0, 0, 0);
}
