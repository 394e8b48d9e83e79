import { type BibEntry, shortAuthors } from "../bibtex/entries";
import type { CitationFamily } from "../presets/citation-styles";
import { nameSet } from "../scan/characters";
import { NO_DATE } from "./reference-forms";

export interface CitationItem {
  key: string;
  entry?: Pick<BibEntry, "key" | "authors" | "title" | "year"> | null;
  /** Its number or alphabetic label. */
  label?: string | null;
}

export interface CitationOptions {
  /** The authors are part of the sentence; see `TEXTUAL_COMMANDS`. */
  textual?: boolean;
  /** The number of the footnote, in a notes style. */
  note?: number;
  prenote?: string;
  postnote?: string;
  german?: boolean;
}

export const TEXTUAL_COMMANDS = nameSet("citet Citet textcite Textcite citeauthor");

const PAGE = String.raw`(?:\d+[a-z]?|[ivxlcdm]+)`;
const PAGES = new RegExp(String.raw`^(${PAGE})(?:\s*(?:-{1,3}|–)\s*(${PAGE}))?$`, "i");

const superscript = (text: string) => text.replace(/\d/g, (digit) => "⁰¹²³⁴⁵⁶⁷⁸⁹"[Number(digit)]);
const labelOf = (item: CitationItem) => item.label ?? item.key;
const yearOf = (item: CitationItem) => item.entry?.year || NO_DATE;

function nameOf({ key, entry }: CitationItem, conjunction = "and"): string {
  return entry ? shortAuthors(entry, conjunction) : key;
}

function postnoteText({ postnote = "", german }: CitationOptions, prefixed: boolean): string {
  const pages = PAGES.exec(postnote.trim())?.slice(1).filter(Boolean);
  if (!pages) return postnote.trim().replace(/(?<=\s)-{2,3}(?=\s)/g, "–");
  const english = pages.length > 1 ? "pp." : "p.";
  return (prefixed ? `${german ? "S." : english}\u00a0` : "") + pages.join("–");
}

/** MLA gives a bare page, with no comma and no "p." before it. */
function withNotes(text: string, options: CitationOptions, barePage = false): string {
  const prenote = options.prenote?.trim();
  const postnote = postnoteText(options, !barePage);
  return (prenote ? `${prenote} ${text}` : text) + (postnote && (barePage ? " " : ", ") + postnote);
}

/** Where each item has brackets of its own, the first takes the prenote and the last the postnote. */
function withOuterNotes(texts: string[], options: CitationOptions): string[] {
  return texts.map((text, index) =>
    withNotes(text, {
      ...options,
      prenote: index === 0 ? options.prenote : "",
      postnote: index === texts.length - 1 ? options.postnote : "",
    }),
  );
}

/** Sorts numbers and writes three or more in a row as a range. Other labels stay as they are. */
function compress(labels: string[]): string[] {
  if (!labels.every((label) => /^\d+$/.test(label))) return labels;
  const runs: number[][] = [];
  for (const number of [...new Set(labels.map(Number))].sort((a, b) => a - b)) {
    const run = runs.at(-1);
    if (run?.at(-1) === number - 1) run.push(number);
    else runs.push([number]);
  }
  return runs.flatMap((run) => (run.length < 3 ? run.map(String) : `${run[0]}–${run.at(-1)}`));
}

function numericMarks(labels: string[], familyId: string, options: CitationOptions): string {
  if (familyId === "nature") return superscript(compress(labels).join(","));
  if (familyId === "ieee") return `[${withOuterNotes(labels, options).join("], [")}]`;
  return `[${withNotes(compress(labels).join(", "), options)}]`;
}

function authorYear(items: readonly CitationItem[], familyId: string, options: CitationOptions) {
  const names = items.map((item) => nameOf(item));
  if (familyId === "mla") {
    return options.textual ? names.join(", ") : `(${withNotes(names.join("; "), options, true)})`;
  }
  if (options.textual) {
    const years = withOuterNotes(items.map(yearOf), options);
    return names.map((name, index) => `${name} (${years[index]})`).join("; ");
  }
  const gap = familyId === "chicago-authordate" ? " " : ", ";
  const conjunction = familyId === "apa" ? "&" : "and";
  const works = items.map((item) => nameOf(item, conjunction) + gap + yearOf(item));
  return `(${withNotes(works.join("; "), options)})`;
}

/** A citation as the family prints it in the text. */
export function formatCitation(
  items: readonly CitationItem[],
  { id, kind }: CitationFamily,
  options: CitationOptions = {},
): string {
  if (items.length === 0) return "";
  if (kind === "notes") return superscript(String(options.note ?? 1));
  if (kind === "authoryear") return authorYear(items, id, options);
  const labels = items.map(labelOf);
  if (kind === "alphabetic") return `[${withNotes(labels.join("; "), options)}]`;
  const names = options.textual ? `${items.map((item) => nameOf(item)).join(", ")} ` : "";
  return names + numericMarks(labels, id, options);
}
