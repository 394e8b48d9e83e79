// Between the TeX of a header field and the plain text that the user sees and types.

import { collapseSpace } from "../scan/characters";
import { escapeText } from "../scan/plain-text";
import { titleLineText } from "../title-text";

export type HeaderField = "title" | "authors" | "date" | "abstract";
/** The fields that every document can have, each as one command of the preamble. */
export type TitleField = Exclude<HeaderField, "abstract">;

export interface FieldText {
  text: string;
  /** Whether writing `text` back would lose nothing. */
  plain: boolean;
}

const ESCAPE = /\\text(?:backslash|asciitilde|asciicircum)\{\}|\\[&%$#_{}]/g;
const UNESCAPED = new Map([..."\\~^&%$#_{}"].map((special) => [escapeText(special), special]));

/** What a field shows; `expand` gives the text that the document's macros in it print. */
export function readField(latex: string, expand?: (code: string) => string): FieldText {
  const value = collapseSpace(latex);
  if (/[\\{}$^_~#&%]/.test(value.replace(ESCAPE, ""))) {
    return { text: titleLineText(latex, expand), plain: false };
  }
  return { text: value.replace(ESCAPE, (escape) => UNESCAPED.get(escape) ?? ""), plain: true };
}

export function readNames(names: readonly string[], expand?: (code: string) => string): FieldText {
  const fields = names.map((name) => readField(name, expand));
  const texts = fields.map((field) => field.text).filter(Boolean);
  return { text: texts.join(", "), plain: fields.every((field) => field.plain) };
}

export function isToday(latex: string | undefined): boolean {
  return latex === undefined || latex.trim() === "\\today";
}

/** What `\today` prints, such as "March 5, 2026". */
export function dateText(date: Date): string {
  return date.toLocaleDateString("en-US", { month: "long", day: "numeric", year: "numeric" });
}

export function asTex(value: string): string {
  return escapeText(collapseSpace(value));
}

/** The names of a typed list of authors, as TeX. */
export function namesAsTex(value: string): string[] {
  return value.split(",").map(asTex).filter(Boolean);
}
