import type { Card, CardEntry } from "@/bridge/research";

export type Tint = "slate" | "sand" | "sage" | "mauve" | "lavender";
const TINTS: Tint[] = ["slate", "sand", "sage", "mauve", "lavender"];

const fileName = (card: Card) => card.file?.split("/").pop() || null;

const extension = (name: string | null) => {
  const dot = name?.lastIndexOf(".") ?? -1;
  return name && dot > 0 ? name.slice(dot + 1) : null;
};

/** The address's host without a leading "www.", or null. */
export function hostOf(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    return new URL(url).hostname.replace(/^www\./, "") || null;
  } catch {
    return null;
  }
}

const firstLine = (text: string) =>
  text
    .split("\n")
    .find((line) => line.trim())
    ?.trim() ?? "";

export function cardTitle(card: Card): string {
  const title = card.title?.trim();
  if (title) return title;
  switch (card.kind) {
    case "link":
      return card.url || "Link";
    case "quote":
      return card.quote?.trim() || "Text snippet";
    case "note":
      return firstLine(card.note) || "Note";
    default:
      return fileName(card) || "File";
  }
}

export function cardKind(card: Card): string {
  switch (card.kind) {
    case "link":
      return "Link";
    case "pdf":
      return "PDF";
    case "image":
      return "Image";
    case "quote":
      return card.url || card.site ? "Quote" : "Text snippet";
    case "note":
      return "Note";
    default: {
      const ext = extension(fileName(card));
      return ext ? `${ext.toUpperCase()} file` : "File";
    }
  }
}

/** "1.5 KB", with steps of 1,000. */
export function sizeLabel(bytes: number): string {
  if (bytes < 1000) return bytes === 1 ? "1 byte" : `${bytes} bytes`;
  const units = ["KB", "MB", "GB", "TB"];
  let value = bytes / 1000;
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    unit++;
  }
  const shown = value < 100 ? value.toFixed(1).replace(/\.0$/, "") : Math.round(value).toString();
  return `${shown} ${units[unit]}`;
}

export function fileLabel(entry: CardEntry): string {
  const kind =
    entry.kind === "pdf"
      ? "PDF"
      : entry.kind === "image"
        ? "Image"
        : (extension(fileName(entry)) ?? "File");
  return typeof entry.fileSize === "number" ? `${kind}, ${sizeLabel(entry.fileSize)}` : kind;
}

const startOfDay = (date: Date) => new Date(date.getFullYear(), date.getMonth(), date.getDate());

/** "just now", "5 minutes ago", "yesterday", "Mar 4". An unreadable time gives "". */
export function relativeTime(iso: string | null | undefined, now: Date = new Date()): string {
  const then = iso ? new Date(iso) : null;
  if (!then || Number.isNaN(then.getTime())) return "";
  const seconds = (now.getTime() - then.getTime()) / 1000;
  if (seconds < 60) return "just now";
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return minutes === 1 ? "a minute ago" : `${minutes} minutes ago`;
  const days = Math.round((startOfDay(now).getTime() - startOfDay(then).getTime()) / 86_400_000);
  if (days === 0) {
    const hours = Math.floor(minutes / 60);
    return hours === 1 ? "an hour ago" : `${hours} hours ago`;
  }
  if (days === 1) return "yesterday";
  if (days < 7) return `${days} days ago`;
  const sameYear = then.getFullYear() === now.getFullYear();
  return then.toLocaleDateString("en-US", {
    month: "short",
    day: "numeric",
    ...(sameYear ? {} : { year: "numeric" }),
  });
}

export function metaLine(entry: CardEntry, now?: Date): string {
  const parts: string[] = [];
  if (entry.kind === "link" || entry.kind === "quote") {
    const where = entry.site?.trim() || hostOf(entry.url);
    if (where) parts.push(where);
  } else if (entry.kind !== "note") {
    parts.push(fileLabel(entry));
  }
  const when = relativeTime(entry.created, now);
  if (when) parts.push(when);
  return parts.join(" · ");
}

/** A colour that stays with the card's site, file or id. */
export function cardTint(card: Card): Tint {
  const basis = hostOf(card.url) ?? card.file ?? card.id;
  let hash = 0;
  for (const character of basis) hash = (Math.imul(hash, 31) + character.codePointAt(0)!) >>> 0;
  return TINTS[hash % TINTS.length]!;
}

export function canCite(card: Card): boolean {
  return (card.kind === "link" || card.kind === "quote") && !!card.url;
}
