import type { BibEntry } from "../bibtex/entries";
import type { CitationFamily } from "../presets/citation-styles";
import { nameSet } from "../scan/characters";
import { authorList } from "./author-lists";
import {
  FOOTNOTE_FORM,
  NUMERIC_FORM,
  REFERENCE_FORMS,
  type ReferenceForm,
} from "./reference-forms";
import { type RichText, richText } from "./rich-text";

const BOOK_TYPES = nameSet("book phdthesis mastersthesis manual booklet proceedings");
const COLLECTED_TYPES = nameSet("inproceedings incollection inbook conference");

function print(entry: BibEntry, form: ReferenceForm, authors: string): RichText {
  const pages = entry.pages.replace(/-+/g, "–");
  const work = { ...entry, authors, pages, collected: COLLECTED_TYPES.has(entry.type) };
  const standsAlone = BOOK_TYPES.has(entry.type) || !entry.container;
  const known = [authors, entry.title, entry.container, entry.publisher, entry.year].some(Boolean);
  if (!known) return [{ text: entry.key }];
  return richText(standsAlone ? form.book(work) : form.part(work));
}

/** The entry as the family's reference list prints it, without its marker. */
export function formatReference(entry: BibEntry, { id }: CitationFamily): RichText {
  return print(entry, REFERENCE_FORMS[id] ?? NUMERIC_FORM, authorList(entry.authors, id));
}

export function formatFootnote(entry: BibEntry): RichText {
  return print(entry, FOOTNOTE_FORM, authorList(entry.authors));
}

/** What stands before a reference with this label; nothing in a family without labels. */
export function referenceMarker({ id, kind }: CitationFamily, label: string): string {
  if (kind !== "numeric" && kind !== "alphabetic") return "";
  return id === "vancouver" || id === "nature" ? `${label}.` : `[${label}]`;
}
