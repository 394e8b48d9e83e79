import { nameSet } from "../scan/characters";
import { findBeginDocument } from "../scan/document";
import type { Macros } from "../scan/expansion";
import { splitList } from "../scan/lists";
import { type Command, Scanner } from "../scan/scanner";

const GERMAN = nameSet(
  "ngerman german austrian naustrian swissgerman nswissgerman de de-de de-at de-ch",
);
const OTHER_LANGUAGES = nameSet(
  "english american british usenglish ukenglish french spanish italian dutch en en-us en-gb",
);

const LANGUAGE_SETTERS = ["setmainlanguage", "setdefaultlanguage"];

/** The values among which `command` may name a language. */
function languageValues({ name, options: [options], args: [argument] }: Command): string[] {
  const names = splitList(argument.code);
  if (LANGUAGE_SETTERS.includes(name)) return names;
  const takesLanguages =
    name === "documentclass" || names.includes("babel") || names.includes("polyglossia");
  return takesLanguages ? splitList(options?.code ?? "") : [];
}

/** Whether the last language that the preamble names is German, so that pages are cited as "S.". */
export function isGermanDocument(text: string, macros?: Macros | null): boolean {
  const scanner = new Scanner(text);
  const preamble = { from: 0, to: findBeginDocument(scanner)?.from ?? text.length };
  const commands = scanner.commands(
    ["documentclass", "usepackage", ...LANGUAGE_SETTERS],
    "om",
    preamble,
  );
  const language = [...commands]
    .flatMap(languageValues)
    .map((value) => value.replace(/^main\s*=\s*/, ""))
    .map((value) => (value.startsWith("\\") ? macros?.get(value.slice(1))?.body : null) ?? value)
    .map((value) => value.trim().toLowerCase())
    .findLast((value) => GERMAN.has(value) || OTHER_LANGUAGES.has(value));
  return GERMAN.has(language ?? "");
}
