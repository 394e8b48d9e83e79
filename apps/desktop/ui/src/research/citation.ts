import type { Card } from "@/bridge/research";
import { makeCitationKey } from "@/latex/bibtex/adding";
import { readBibRecords } from "@/latex/bibtex/entries";
import {
  findEntryByIdentifier,
  recogniseIdentifier,
  type Identifier,
} from "@/latex/bibtex/identifiers";
import { cardTitle, hostOf } from "./card-labels";
import { samePage } from "./web-address";

/** What citing a card takes: a key that is there, a lookup, or a new `@online` entry. */
export type CitationPlan =
  | { kind: "existing"; key: string }
  | { kind: "lookup"; identifier: Identifier }
  | { kind: "append"; key: string; entry: string };

const TEX_SPECIALS: Record<string, string> = {
  "\\": "\\textbackslash{}",
  "^": "\\textasciicircum{}",
  "~": "\\textasciitilde{}",
  "&": "\\&",
  "%": "\\%",
  "#": "\\#",
  _: "\\_",
  $: "\\$",
  "{": "",
  "}": "",
};

/**
 * Text that TeX prints as it reads. One pass, so that the braces it writes stay, and "^" goes too:
 * a fetched title's "^^5c" would otherwise be a backslash, and the page could run commands.
 */
export function escapeBibText(text: string): string {
  return text
    .replace(/[\\^~&%#_${}]/g, (special) => TEX_SPECIALS[special]!)
    .replace(/\s+/g, " ")
    .trim();
}

/** The address with what would end a braced field, or split it, percent-encoded. */
export function escapeBibAddress(url: string): string {
  return url.replace(/[{}\s]/g, (character) =>
    Array.from(
      new TextEncoder().encode(character),
      (byte) => `%${byte.toString(16).toUpperCase().padStart(2, "0")}`,
    ).join(""),
  );
}

const SECOND_LEVEL = new Set("co ac com org net edu gov or ne go".split(" "));

/** The word that stands for the author of a web page in its key. */
export function authorWord(card: Card): string {
  const host = hostOf(card.url);
  const siteWord = () => card.site?.trim().split(/\s+/)[0] || "web";
  if (!host || host === "localhost" || host.startsWith("[") || /^[\d.]+$/.test(host)) {
    return siteWord();
  }
  const labels = host.split(".");
  labels.pop();
  if (labels.length >= 2 && SECOND_LEVEL.has(labels.at(-1)!)) labels.pop();
  return labels.at(-1) || siteWord();
}

/** The `@online` entry of a card, under `key`. */
export function onlineEntry(card: Card, key: string, today: string): string {
  const where = card.site?.trim() || hostOf(card.url);
  const title = card.title?.trim() || (card.kind === "quote" ? where : null) || cardTitle(card);
  const lines = [`@online{${key},`, `  title = {{${escapeBibText(title)}}},`];
  if (where) lines.push(`  organization = {${escapeBibText(where)}},`);
  lines.push(`  url = {${escapeBibAddress(card.url ?? "")}},`, `  urldate = {${today}},`, "}");
  return lines.join("\n");
}

/** The local date as "YYYY-MM-DD". */
export function localDate(date: Date = new Date()): string {
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** How to cite `card` against the joined bibliography `bib`. */
export function planCitation(card: Card, bib: string, today: string): CitationPlan {
  const records = [...readBibRecords(bib)];
  const keys = new Set(records.map((record) => record.key));
  if (card.cited && keys.has(card.cited)) return { kind: "existing", key: card.cited };
  const url = card.url ?? "";
  const identifier = recogniseIdentifier(url);
  if (identifier && /doi\.org|arxiv\.org/i.test(hostOf(url) ?? "")) {
    const known = findEntryByIdentifier(bib, identifier);
    return known ? { kind: "existing", key: known.key } : { kind: "lookup", identifier };
  }
  const byAddress = records.find((record) =>
    record.fields.some((field) => field.name === "url" && samePage(field.value, url)),
  );
  if (byAddress) return { kind: "existing", key: byAddress.key };
  const year = /^\d{4}/.exec(card.created)?.[0] ?? today.slice(0, 4);
  const title = card.title?.trim() || cardTitle(card);
  const key = makeCitationKey({ authors: [authorWord(card)], year, title }, keys);
  return { kind: "append", key, entry: onlineEntry(card, key, today) };
}
