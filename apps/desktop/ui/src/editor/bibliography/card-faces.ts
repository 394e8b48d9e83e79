/** What a closed card shows of its item. */
import { rawLabel, type BibItem, type EntryItem } from "@/latex/bibtex/bib-items";
import { defaultFields, fieldLabel, shownValue, typeLabel } from "@/latex/bibtex/bib-writing";
import { cleanBibText } from "@/latex/bibtex/values";

export interface FaceRow {
  name: string;
  label: string;
  value: string;
}

export interface EntryFace {
  kind: "entry";
  type: string;
  key: string;
  title: string;
  people: FaceRow | null;
  rows: FaceRow[];
  label: string;
}

export interface RawFace {
  kind: "raw";
  heading: string;
  hint: string | null;
  broken: boolean;
  text: string;
  label: string;
}

function valueOf({ fields }: EntryItem, name: string) {
  return fields.find((field) => field.name.toLowerCase() === name);
}

export function entryFace(entry: EntryItem): EntryFace {
  const title = cleanBibText(valueOf(entry, "title")?.value ?? "").trim() || "Untitled";
  const authors = valueOf(entry, "author");
  const editors = valueOf(entry, "editor");
  const peopleField = authors?.value.trim() ? authors : editors?.value.trim() ? editors : null;
  const people = peopleField && {
    name: peopleField.name,
    label: fieldLabel(peopleField.name),
    value: shownValue(peopleField.name, peopleField.value),
  };
  const rows = entry.fields
    .filter(({ name, value }) => {
      const lower = name.toLowerCase();
      return (
        value.trim() !== "" && lower !== "title" && lower !== "author" && peopleField?.name !== name
      );
    })
    .map(({ name, value }) => ({ name, label: fieldLabel(name), value: shownValue(name, value) }));
  const type = typeLabel(entry.type);
  return {
    kind: "entry",
    type,
    key: entry.key,
    title,
    people,
    rows,
    label: [title, type, "press Enter to edit"].join(", "),
  };
}

export function rawFace(text: string, broken: boolean): RawFace {
  const heading = broken ? "Can't read this entry" : rawLabel(text);
  return {
    kind: "raw",
    heading,
    hint: broken ? "Check for a missing brace or comma" : null,
    broken,
    text,
    label: broken
      ? "Entry with a syntax error, press Enter to edit"
      : `${heading}, press Enter to edit`,
  };
}

export function faceOf(item: BibItem): EntryFace | RawFace {
  return item.kind === "entry" ? entryFace(item) : rawFace(item.text, item.broken);
}

/** The default fields of the type that the entry lacks, for the chips under the form. */
export function missingFields(type: string, present: readonly string[]): string[] {
  const have = new Set(present.map((name) => name.toLowerCase()));
  return defaultFields(type).filter((name) => !have.has(name));
}
