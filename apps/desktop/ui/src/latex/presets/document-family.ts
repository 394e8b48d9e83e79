// Recognises the citation style of a document.

import type { CiteCommands } from "../citations/in-text";
import { type Loaded, readDocumentClass, readPackages } from "../scan/document";
import { readKeyValues, valueOf } from "../scan/lists";
import { type Scanner, scannerOf } from "../scan/scanner";
import { type CitationFamily, citationFamily } from "./citation-styles";
import { chosenSetup } from "./presets";
import { type PresetRecord, readPresetRecord } from "./record";

type Rules = readonly [style: RegExp, family: string][];

const BIBLATEX_STYLES: Rules = [
  [/^apa6?$/, "apa"],
  [/^ieee(-alphabetic)?$/, "ieee"],
  [/^vancouver$/, "vancouver"],
  [/^nature$/, "nature"],
  [/^mla(-new|-strict)?$/, "mla"],
  [/^acmnumeric$/, "acm"],
  [/^acmauthoryear$/, "authoryear"],
  [/^chicago-authordate/, "chicago-authordate"],
  [/^chicago-notes/, "chicago-notes"],
  [/alphabetic/, "alphabetic"],
  [/^(ext-)?author(year|title)/, "authoryear"],
];

const BIBTEX_STYLES: Rules = [
  [/^apa/, "apa"],
  [/^chicagoa?$/, "chicago-authordate"],
  [/^(agsm|dcu|kluwer|harvard)/, "harvard"],
  [/^ieee/i, "ieee"],
  [/^vancouver/, "vancouver"],
  [/^nature/, "nature"],
  [/^ams/, "ams"],
  [/^ACM/, "acm"],
  [/^alpha/, "alphabetic"],
];

const CLASS_FAMILIES = new Map([
  ["IEEEtran", "ieee"],
  ["acmart", "acm"],
]);

const matching = (rules: Rules, style: string) => rules.find(([rule]) => rule.test(style))?.[1];

function familyOfRecord({ preset, options }: PresetRecord): string {
  const fixed = chosenSetup(preset, options)?.family ?? CLASS_FAMILIES.get(preset.className);
  const authorYear = preset.id === "elsevier" && options.citations === "authoryear";
  return fixed ?? (authorYear ? "authoryear" : "numeric");
}

function familyOfBiblatex({ options }: Loaded): string {
  const entries = readKeyValues(options.join(","));
  const style = valueOf(entries, "style") ?? valueOf(entries, "bibstyle") ?? "";
  return matching(BIBLATEX_STYLES, style) ?? "numeric";
}

function familyOfCommands(scanner: Scanner): string | undefined {
  const packages = readPackages(scanner);
  const loaded = (name: string) => packages.find((entry) => entry.name === name);
  const [chicago, biblatex, natbib] = ["biblatex-chicago", "biblatex", "natbib"].map(loaded);
  if (chicago) {
    return chicago.options.join().includes("authordate") ? "chicago-authordate" : "chicago-notes";
  }
  if (biblatex) return familyOfBiblatex(biblatex);
  if (loaded("apacite")) return "apa";
  const style = scanner.first("bibliographystyle", "m")?.args[0].code.trim();
  const numbered = natbib?.options.some((option) => option === "numbers" || option === "super");
  return matching(BIBTEX_STYLES, style ?? "") ?? (natbib && (numbered ? "numeric" : "authoryear"));
}

function familyOfClass(scanner: Scanner): string | undefined {
  const { name = "", options = [] } = readDocumentClass(scanner) ?? {};
  if (name === "elsarticle" && options.includes("authoryear")) return "authoryear";
  return CLASS_FAMILIES.get(name);
}

/** The family that the main file's preset, packages or class ask for; null when nothing does. */
export function declaredFamily(source: string | Scanner): CitationFamily | null {
  const scanner = scannerOf(source);
  const record = readPresetRecord(scanner.text);
  if (record) return citationFamily(familyOfRecord(record));
  const id = familyOfCommands(scanner) ?? familyOfClass(scanner);
  if (id) return citationFamily(id);
  return scanner.first("bibliographystyle", "m") && citationFamily("numeric");
}

/** The family in which the main file's citations are printed. LaTeX by itself numbers them. */
export function documentFamily(text: string): CitationFamily {
  return declaredFamily(text) ?? citationFamily("numeric");
}

/** Whose commands the main file cites with. A class of Elsevier's loads natbib by itself. */
export function citeCommands(source: string | Scanner): CiteCommands {
  const scanner = scannerOf(source);
  const names = new Set(readPackages(scanner).map((entry) => entry.name));
  if (names.has("biblatex") || names.has("biblatex-chicago")) return "biblatex";
  if (names.has("natbib") || readDocumentClass(scanner)?.name === "elsarticle") return "natbib";
  return "latex";
}
