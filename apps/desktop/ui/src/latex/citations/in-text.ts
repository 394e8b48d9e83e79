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

/**
 * How a command prints its citation: the authors in brackets or as part of the sentence, either of
 * them without the brackets (natbib's `\citealp` and `\citealt`), or the authors or years alone.
 */
export type CitationForm = "parenthetical" | "textual" | "bare" | "bareTextual" | "author" | "year";

/** Whose commands cite: a plain `\cite` prints differently under each. */
export type CiteCommands = "natbib" | "biblatex" | "latex";

export interface CitationOptions {
  /** Parenthetical when not given; see `citationForm`. */
  form?: CitationForm;
  /** The number of the footnote, in a notes style. */
  note?: number;
  prenote?: string;
  postnote?: string;
  german?: boolean;
}

export const TEXTUAL_COMMANDS = nameSet("citet Citet textcite Textcite citeauthor");

/** The forms of the commands that print the same under natbib and biblatex, in an author-year style. */
const AUTHOR_YEAR_FORMS = new Map<string, CitationForm>([
  ...["citet", "Citet", "textcite", "Textcite"].map((name) => [name, "textual"] as const),
  ...["citealt", "Citealt"].map((name) => [name, "bareTextual"] as const),
  ...["citealp", "Citealp"].map((name) => [name, "bare"] as const),
  ...["citeauthor", "Citeauthor"].map((name) => [name, "author"] as const),
  ["citeyear", "year"],
]);

/**
 * The form in which `command` prints in a family of `kind`. natbib's `\cite` is its `\citet` in an
 * author-year style, and its `\citep` once it has a note; biblatex's leaves out the brackets.
 */
export function citationForm(
  command: string,
  kind: CitationFamily["kind"],
  commands: CiteCommands,
  noted: boolean,
): CitationForm {
  if (kind !== "authoryear") return TEXTUAL_COMMANDS.has(command) ? "textual" : "parenthetical";
  if (command === "cite" && commands === "natbib") return noted ? "parenthetical" : "textual";
  if (command === "cite" && commands === "biblatex") return "bare";
  return AUTHOR_YEAR_FORMS.get(command) ?? "parenthetical";
}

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
  const { form = "parenthetical" } = options;
  const names = items.map((item) => nameOf(item));
  if (familyId === "mla") {
    const alone = form === "textual" || form === "author";
    return alone ? names.join(", ") : `(${withNotes(names.join("; "), options, true)})`;
  }
  if (form === "author") return withNotes(names.join("; "), options);
  if (form === "year") return withNotes(items.map(yearOf).join("; "), options);
  if (form === "textual") {
    const years = withOuterNotes(items.map(yearOf), options);
    return names.map((name, index) => `${name} (${years[index]})`).join("; ");
  }
  const gap = familyId === "chicago-authordate" || form === "bareTextual" ? " " : ", ";
  const conjunction = familyId === "apa" && form === "parenthetical" ? "&" : "and";
  const works = items.map((item) => nameOf(item, conjunction) + gap + yearOf(item));
  const text = withNotes(works.join("; "), options);
  return form === "parenthetical" ? `(${text})` : text;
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
  const names =
    options.form === "textual" ? `${items.map((item) => nameOf(item)).join(", ")} ` : "";
  return names + numericMarks(labels, id, options);
}
