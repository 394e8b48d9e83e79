import type { PreambleNeeds, SetupSnippet } from "../edit-result";
import { type Change, singleChange } from "../scan/changes";
import { nameSet } from "../scan/characters";
import { findDefinitions } from "../scan/definitions";
import { readPackages } from "../scan/document";
import { Scanner } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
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

/** Packages that cannot be loaded beside the one they are listed for. */
const RIVALS = new Map([
  ["biblatex", ["natbib", "apacite", "biblatex-chicago"]],
  ["natbib", ["biblatex", "biblatex-chicago"]],
]);

const THEOREM_DECLARATIONS = ["newtheorem", "declaretheorem", "spnewtheorem"];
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
  ];
}

function isRedundant({ text, present = text }: SetupSnippet, preamble: string, body: string) {
  const existing = scanCode(preamble);
  const snippet = scanCode(text);
  if (existing.code.includes(blankInert(present).trim())) return true;
  if (snippet.first(BIBLIOGRAPHY_SETUP)) {
    return scanCode(preamble + body).first(BIBLIOGRAPHY_SETUP) !== null;
  }
  const defined = definedNames(existing);
  return definedNames(snippet).some((name) => defined.includes(name));
}

/**
 * The one change that gives the preamble of `text` what it still lacks of `needs`; null when that
 * is nothing, or there is no preamble. `text` is the main file and `otherSources` are the project's
 * other `.tex`, `.sty` and `.cls` texts, all from before the edit that has the needs: a theorem
 * environment that one of them declares or uses is not declared again.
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
  const loadable = wanted.filter(({ name }) => !RIVALS.get(name)?.some((it) => loaded.has(it)));

  const snippets = builtIntoClass(model).includes("amsthm")
    ? []
    : missingTheorems(theorems, [text, ...otherSources]);
  // The setup of a package that had to stay out would only use commands that don't exist.
  if (loadable.length === wanted.length) snippets.push(...setup);

  let { source } = loadable.reduce(withPackage, model);
  const body = text.slice(model.end);
  for (const snippet of snippets) {
    if (!isRedundant(snippet, source, body)) source = appendLine(source, snippet.text);
  }
  return singleChange(model.source, source);
}
