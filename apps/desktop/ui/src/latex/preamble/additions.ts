import type { PreambleNeeds, SetupSnippet } from "../edit-result";
import { type Change, singleChange } from "../scan/changes";
import { nameSet } from "../scan/characters";
import { findDefinitions } from "../scan/definitions";
import { readPackages } from "../scan/document";
import { Scanner } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { fitToBibliography } from "./citation-packages";
import { appendLine, edited } from "./entry-edits";
import type { Preamble } from "./model";
import { addPackage, type PackageUse, usePackageLine } from "./packages";
import { parsePreamble, readPreamble } from "./read";

/** The packages that a class loads or stands in for. One that has `amsthm` has its theorems too. */
const BUILT_INTO_CLASS = new Map([
  ["beamer", ["graphicx", "amsthm", "amsmath"]],
  ["llncs", ["amsthm"]],
  ["acmart", ["natbib"]],
  ["elsarticle", ["natbib"]],
]);

/** Loading one of these after cleveref is a fatal error. */
const BEFORE_CLEVEREF = nameSet("hyperref amsmath mathtools varioref");

const THEOREM_DECLARATIONS = ["newtheorem", "declaretheorem", "spnewtheorem"];
const OTHER_DEFINITIONS = ["DeclarePairedDelimiter", "NewDocumentCommand", "newlist"];
const BIBLIOGRAPHY_SETUP = ["bibliographystyle", "addbibresource"];

const scanCode = (text: string) => new Scanner(text, { code: blankInert(text) });

function builtIntoClass(model: Preamble): string[] {
  return BUILT_INTO_CLASS.get(model.documentClass?.name ?? "") ?? [];
}

/** Also counts packages that the model takes for other text, such as those under a condition. */
function loadedPackages(model: Preamble): Set<string> {
  return new Set([...builtIntoClass(model), ...readPackages(model.source).map(({ name }) => name)]);
}

function withPackage(model: Preamble, { name, options }: PackageUse): Preamble {
  if (loadedPackages(model).has(name)) return model;
  const cleveref = readPackages(model.source).find((loaded) => loaded.name === "cleveref");
  if (!cleveref || !BEFORE_CLEVEREF.has(name))
    return parsePreamble(addPackage(model, name, options));
  const insert = `${usePackageLine(name, options)}\n`;
  return parsePreamble(edited(model, { from: cleveref.command.from, insert }));
}

function environmentsNamedBy(commands: string[], scanner: Scanner): string[] {
  return [...scanner.commands(commands, "om")].map((command) => command.args[0].code.trim());
}

function missingTheorems(theorems: Record<string, string>, sources: string[]): SetupSnippet[] {
  let missing = Object.keys(theorems);
  for (const source of sources) {
    if (!missing.some((name) => source.includes(name))) continue;
    const known = environmentsNamedBy([...THEOREM_DECLARATIONS, "begin"], scanCode(source));
    missing = missing.filter((name) => !known.includes(name));
  }
  return missing.map((name) => ({ text: `\\newtheorem{${name}}{${theorems[name]}}` }));
}

/** The names that a text defines, which TeX would refuse to see defined again. */
function definedNames(scanner: Scanner): string[] {
  const macros = findDefinitions(scanner).filter((site) => !site.command.startsWith("renew"));
  return [
    ...macros.map((site) => site.name),
    ...environmentsNamedBy(THEOREM_DECLARATIONS, scanner),
    ...[...scanner.commands(OTHER_DEFINITIONS, "t")].map(({ args }) =>
      args[0].code.trim().replace("\\", ""),
    ),
  ];
}

/** `rest` is all else of the document: its body, and the files that it may read. */
function isRedundant({ text, present = text }: SetupSnippet, preamble: string, rest: string) {
  if (blankInert(preamble).includes(blankInert(present).trim())) return true;
  const snippet = scanCode(text);
  const document = () => scanCode(preamble + rest);
  if (snippet.first(BIBLIOGRAPHY_SETUP)) return document().first(BIBLIOGRAPHY_SETUP) !== null;
  return definedNames(snippet).some((name) => definedNames(document()).includes(name));
}

/**
 * The one change that gives the preamble of `text` what it still lacks of `needs`; null when that
 * is nothing, or there is no preamble. `text` is the main file and `otherSources` are the project's
 * other `.tex`, `.sty` and `.cls` texts, all from before the edit that has the needs: what one of
 * them defines is not defined again, unless it is a document of its own.
 */
export function preambleAdditions(
  text: string,
  { packages = [], theorems = {}, setup = [] }: PreambleNeeds,
  otherSources: Iterable<string> = [],
): Required<Change> | null {
  const model = readPreamble(text);
  if (!model) return null;
  const loaded = loadedPackages(model);
  const wanted = packages.map((entry) => (typeof entry === "string" ? { name: entry } : entry));
  const parts = [...otherSources].filter((source) => !source.includes("\\documentclass"));
  const rest = [text.slice(model.end), ...parts].join("\n");
  const loadable = wanted.flatMap(
    (use) => fitToBibliography(use, loaded, () => scanCode(model.source + rest)) ?? [],
  );

  const snippets = builtIntoClass(model).includes("amsthm")
    ? []
    : missingTheorems(theorems, [text, ...parts]);
  // The setup of a package that had to stay out would only use commands that don't exist.
  if (loadable.length === wanted.length) snippets.push(...setup);

  let { source } = loadable.reduce(withPackage, model);
  for (const snippet of snippets) {
    if (!isRedundant(snippet, source, rest)) source = appendLine(source, snippet.text);
  }
  return singleChange(model.source, source);
}
