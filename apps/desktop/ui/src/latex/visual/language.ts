import { readPackages } from "../scan/document";
import { expandMacros, type Macros } from "../scan/expansion";
import { readKeyValues, valueOf } from "../scan/lists";
import { scannerOf, type Scanner } from "../scan/scanner";
import languages from "./languages.json";

/** A family of languages that quote alike. */
export type DocumentLanguage = keyof typeof languages;

const BY_NAME = new Map(
  Object.entries(languages).flatMap(([language, { names }]) =>
    names.split(" ").map((name) => [name, language as DocumentLanguage] as const),
  ),
);

function languageNames(scanner: Scanner, macros: Macros | null): string[] {
  const chosen = scanner.first(["setmainlanguage", "setdefaultlanguage"], "om")?.args[0].code;
  const babel = readPackages(scanner).find(({ name }) => name === "babel");
  const options = readKeyValues(expandMacros(babel?.options.join(",") ?? "", macros));
  const switches = [...(macros ?? [])].filter(
    ([name, { arity }]) => arity === 0 && /lang(?:uage)?$/i.test(name),
  );
  return [
    chosen ?? "",
    valueOf(options, "main") ?? "",
    ...options.map(({ key }) => key).reverse(),
    ...switches.map(([, { body }]) => body),
  ];
}

/** The language that polyglossia, babel or a macro such as `\doclang` sets; English otherwise. */
export function documentLanguage(
  source: string | Scanner,
  macros: Macros | null,
): DocumentLanguage {
  for (const name of languageNames(scannerOf(source), macros)) {
    const language = BY_NAME.get(expandMacros(name, macros).trim());
    if (language) return language;
  }
  return "english";
}

/** The marks of a quotation that stands inside `depth` others. */
export function quotes(language: DocumentLanguage, depth: number): { open: string; close: string } {
  const [open, close] = languages[language].quotes.slice((depth % 2) * 2);
  return { open, close };
}

/** What TeX's `\day`, `\month` or `\year` holds on `date`; null for any other name. */
export function dateRegister(name: string, date: Date): number | null {
  if (name === "day") return date.getDate();
  if (name === "month") return date.getMonth() + 1;
  return name === "year" ? date.getFullYear() : null;
}

/** The date as `\today` prints it. */
export function dateText(language: DocumentLanguage, date: Date): string {
  return date.toLocaleDateString(languages[language].locale, {
    year: "numeric",
    month: "long",
    day: "numeric",
  });
}
