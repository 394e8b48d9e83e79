// The header of a document that a layout preset manages lives in the preset's metadata.

import type { Author, DocumentMeta } from "../presets/meta";
import {
  asTex,
  type FieldText,
  type HeaderField,
  isToday,
  namesAsTex,
  readField,
  readNames,
} from "./field-text";

export function readPresetFields(
  meta: DocumentMeta,
  today: string,
): Record<HeaderField, FieldText> {
  return {
    title: readField(meta.title),
    authors: readNames(meta.authors.map((author) => author.name)),
    date: readField(isToday(meta.date || undefined) ? today : meta.date),
    abstract: readField(meta.abstract),
  };
}

/** A known name keeps its record. A new one is taken for a correction of the name in its place. */
function authorsNamed(names: string[], before: readonly Author[]): Author[] {
  const unclaimed = new Set(before);
  const claim = (author: Author | undefined) =>
    author && unclaimed.delete(author) ? author : null;
  const known = names.map((name) => claim([...unclaimed].find((author) => author.name === name)));
  return names.map((name, index) => ({
    ...(known[index] ?? claim(before.at(index)) ?? { affiliation: "", email: "" }),
    name,
  }));
}

export function withField(
  meta: DocumentMeta,
  field: HeaderField,
  value: string,
  today: string,
): DocumentMeta {
  if (field === "authors")
    return { ...meta, authors: authorsNamed(namesAsTex(value), meta.authors) };
  const stillToday = field === "date" && isToday(meta.date || undefined) && asTex(value) === today;
  return stillToday ? meta : { ...meta, [field]: asTex(value) };
}
