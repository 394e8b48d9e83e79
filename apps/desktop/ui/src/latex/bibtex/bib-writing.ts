/**
 * Writing an entry of the file editor back as BibTeX, and what it needs: labels, validity, keys
 * and the values as a reader sees them.
 */
import { isEscaped } from "../scan/characters";
import { splitParts } from "../scan/lists";
import type { EntryItem, ItemField } from "./bib-items";
import { readValueParts } from "./bib-items";
import catalogue from "./reference-types.json";
import { cleanBibText } from "./values";

export interface ReferenceType {
  type: string;
  label: string;
  fields: string[];
}

export const REFERENCE_TYPES: readonly ReferenceType[] = catalogue.types;
export const SUGGESTED_FIELDS: readonly string[] = catalogue.suggestedFields;
const TYPE_LABELS: Record<string, string> = catalogue.otherTypeLabels;
const FIELD_LABELS: Record<string, string> = catalogue.fieldLabels;
const UNSPELLED = new Set(catalogue.unspelledFields);
const MONTHS = new Set("jan feb mar apr may jun jul aug sep oct nov dec".split(" "));

/** An entry being edited: a copy of the item's type, key and fields. */
export interface WorkingCopy {
  type: string;
  key: string;
  fields: ItemField[];
}

function capitalised(name: string): string {
  const lower = name.toLowerCase();
  return lower.charAt(0).toUpperCase() + lower.slice(1);
}

export function referenceType(type: string): ReferenceType | undefined {
  return REFERENCE_TYPES.find((known) => known.type === type.toLowerCase());
}

export function typeLabel(type: string): string {
  const lower = type.toLowerCase();
  return referenceType(lower)?.label ?? TYPE_LABELS[lower] ?? capitalised(type);
}

export function defaultFields(type: string): readonly string[] {
  return (referenceType(type) ?? referenceType("misc")!).fields;
}

export function fieldLabel(name: string): string {
  return FIELD_LABELS[name.toLowerCase()] ?? capitalised(name);
}

export function isSpellChecked(name: string): boolean {
  return !UNSPELLED.has(name.toLowerCase());
}

export function fieldPlaceholder(name: string): string {
  const lower = name.toLowerCase();
  if (lower === "author" || lower === "editor") return "Family, Given and Family, Given";
  return `Add ${fieldLabel(name).toLowerCase()}`;
}

export function isValidKey(key: string): boolean {
  return key !== "" && !/[\s,{}()"#=%\\~]/.test(key);
}

export function isFieldName(name: string): boolean {
  return /^[A-Za-z][A-Za-z0-9_-]*$/.test(name);
}

/** Whether the value ends in a backslash of its own, which would escape the brace after it. */
export function endsInBackslash(value: string): boolean {
  return isEscaped(value, value.length);
}

/**
 * Whether every brace is closed in order. A backslash escapes none: BibTeX counts them all. But a
 * value may not end in a backslash of its own, which would escape the brace that closes it in LaTeX.
 */
export function isBalanced(value: string): boolean {
  if (endsInBackslash(value)) return false;
  let depth = 0;
  for (const character of value) {
    if (character === "{") depth++;
    else if (character === "}" && --depth < 0) return false;
  }
  return depth === 0;
}

/** Why the working copy can't be written yet. */
export function problemOf({ key, fields }: WorkingCopy): "key" | "field" | null {
  if (!isValidKey(key)) return "key";
  // A name read from the file stays as it was; only values can be typed unbalanced.
  if (fields.some(({ value }) => !isBalanced(value))) return "field";
  return null;
}

function quoteAtTop(value: string): boolean {
  let depth = 0;
  for (const character of value) {
    if (character === "{") depth++;
    else if (character === "}") depth--;
    else if (character === '"' && depth === 0) return true;
  }
  return false;
}

/** A bare word that BibTeX reads as a number, a month or a defined abbreviation. */
function isBareAtom(word: string, strings: ReadonlySet<string>): boolean {
  const lower = word.toLowerCase();
  return /^\d+$/.test(word) || MONTHS.has(lower) || strings.has(lower);
}

/** Whether a bare text reads as a value BibTeX prints: an atom, or a join of atoms and strings. */
function staysBare(value: string, strings: ReadonlySet<string>): boolean {
  const parts = readValueParts(value, 0, value.length);
  if (!parts || parts[parts.length - 1].to !== value.length) return false;
  return parts.every(({ from, to }) => {
    const part = value.slice(from, to);
    return part.startsWith("{") || part.startsWith('"') || isBareAtom(part, strings);
  });
}

/** A field's value as the file gets it. One that wasn't edited is written as it was read. */
export function writtenValue(field: ItemField, strings: ReadonlySet<string>): string {
  if (field.raw !== undefined) return field.raw;
  const { value, delimiter } = field;
  if (delimiter === "" && staysBare(value, strings)) return value;
  // Outside braces, a line that starts with "@" would start the next entry for a reader.
  if (delimiter === '"' && !quoteAtTop(value) && !/\n\s*@/.test(value)) return `"${value}"`;
  return `{${value}}`;
}

/** The entry as BibTeX: a header line, one line per field with the "=" aligned, and "}". */
export function writeEntry(copy: WorkingCopy, strings: ReadonlySet<string>): string {
  const width = Math.max(0, ...copy.fields.map(({ name }) => name.length));
  const lines = copy.fields.map(
    (field) => `  ${field.name.padEnd(width)} = ${writtenValue(field, strings)},`,
  );
  return `@${copy.type}{${copy.key},\n${lines.map((line) => `${line}\n`).join("")}}`;
}

export function workingCopyOf({ type, key, fields }: EntryItem): WorkingCopy {
  return { type, key, fields: fields.map((field) => ({ ...field })) };
}

/** `base`, or it with a letter, or with "-" and a number, whichever is free first. */
/** The keys in use; only asked whether it holds one. */
export interface TakenKeys {
  has(key: string): boolean;
}

export function uniqueKey(base: string, taken: TakenKeys): string {
  if (!taken.has(base)) return base;
  for (const letter of "abcdefghijklmnopqrstuvwxyz") {
    if (!taken.has(base + letter)) return base + letter;
  }
  let number = 2;
  while (taken.has(`${base}-${number}`)) number++;
  return `${base}-${number}`;
}

const AND = /\s+and\s+/iy;

/** The names of a people field as written: split at " and " outside braces, any case. */
export function peopleOf(value: string): string[] {
  return splitParts(value, AND)
    .map((part) => part.text)
    .filter(Boolean);
}

function familyOf(name: string): string {
  const parts = splitParts(name, ",");
  if (parts.length > 1) return parts[0].text;
  return name.trim().split(/\s+/).at(-1) ?? "";
}

function keyLetters(text: string): string {
  return cleanBibText(text)
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]/g, "");
}

function fieldValue(fields: readonly ItemField[], name: string): string {
  return fields.find((field) => field.name.toLowerCase() === name)?.value ?? "";
}

/** Family name and year, made free among `taken`; null without both. */
export function automaticKey(fields: readonly ItemField[], taken: TakenKeys): string | null {
  const [first] = peopleOf(fieldValue(fields, "author"));
  const year = /\d{4}/.exec(fieldValue(fields, "year"))?.[0];
  if (!first || !year) return null;
  const family = keyLetters(familyOf(first));
  return family ? uniqueKey(family + year, taken) : null;
}

function shownName(name: string): string {
  const parts = splitParts(name, ",").map((part) => cleanBibText(part.text));
  if (parts.length === 2) return `${parts[1]} ${parts[0]}`;
  if (parts.length === 3) return `${parts[2]} ${parts[0]}, ${parts[1]}`;
  return cleanBibText(name);
}

function shownPeople(value: string): string {
  const names = peopleOf(value);
  if (names.length > 1 && names.at(-1)!.toLowerCase() === "others") {
    return `${names.slice(0, -1).map(shownName).join(", ")} et al.`;
  }
  const shown = names.map(shownName);
  if (shown.length <= 2) return shown.join(" and ");
  return `${shown.slice(0, -1).join(", ")} and ${shown.at(-1)}`;
}

/** A field's value as a reader sees it. */
export function shownValue(name: string, value: string): string {
  const lower = name.toLowerCase();
  if (lower === "author" || lower === "editor") return shownPeople(value);
  if (lower === "pages") return cleanBibText(value).replace(/\s*-+\s*/g, "–");
  if (lower === "url" || lower === "doi") return value.replace(/\\([_%&#])/g, "$1").trim();
  return cleanBibText(value);
}

/** Key, type and every shown value, in lower case, for the search. */
export function searchText({ key, type, fields }: EntryItem): string {
  return [key, type, ...fields.map(({ name, value }) => shownValue(name, value))]
    .join(" ")
    .toLowerCase();
}
