import { applyChanges } from "../scan/changes";
import {
  definesMacro,
  definesReadableMacro,
  findDefinitions,
  type DefinitionSite,
} from "../scan/definitions";
import type { Macro } from "../scan/expansion";
import { lineNumbers } from "../scan/lines";
import { codeScanner } from "../scan/scanner";
import { mathBody } from "../visual/macro-body";
import { groupedSites } from "./definition-scopes";

/** A macro and the place where it is defined. */
export interface Definition extends Macro {
  /** Without backslash. */
  name: string;
  /** Empty when unknown. */
  path: string;
  /** Where the body starts in that file's text. */
  offset: number;
  line: number;
}

export interface DefinitionEntry extends Definition {
  /** Whether it came from `\providecommand`, and so yields to an earlier definition. */
  provided: boolean;
  /** Whether it stands in a group, and so yields to a definition outside any. */
  grouped: boolean;
  /** Of a `\let`, the macro whose meaning it gives the name, if that is in effect by then. */
  alias?: string;
}

/** The definitions in effect, by name. */
export type Definitions = ReadonlyMap<string, Definition>;

/** The macro that `site` defines, as read in the file `path`, where it stands on `line`. */
export function definitionOf(site: DefinitionSite, path: string, line: number): Definition {
  const { name, arity, optional, delimited, delimiters, bodies } = site;
  return {
    name,
    body: bodies[0].text,
    arity,
    ...(optional !== null && { optional }),
    ...(delimited && delimiters && { delimiters }),
    path,
    offset: bodies[0].contentFrom,
    line,
  };
}

/** The control word whose meaning `\let` gives its name; null for anything else. */
export function letTarget(site: DefinitionSite, text: string): string | null {
  const value = text.slice(site.nameRange.to, site.headEnd);
  return /^\s*=?\s*\\([a-zA-Z@]+)$/.exec(value)?.[1] ?? null;
}

/** The macro definitions of one file, in order, and the `\let`s that may copy one. */
export function readDefinitions({ path, text }: { path: string; text: string }): DefinitionEntry[] {
  const lineAt = lineNumbers(text);
  const scanner = codeScanner(text);
  const sites = findDefinitions(scanner, { nested: true }).filter(
    (site) => definesReadableMacro(site) || (site.kind === "let" && letTarget(site, text) !== null),
  );
  const grouped = groupedSites(scanner, sites);
  return sites.map((site, index) => {
    const place = { provided: site.command === "providecommand", grouped: grouped[index] };
    if (site.kind !== "let") return { ...definitionOf(site, path, lineAt(site.from)), ...place };
    const alias = letTarget(site, text) ?? "";
    const line = lineAt(site.from);
    return { name: site.name, body: "", arity: 0, path, offset: site.from, line, ...place, alias };
  });
}

/**
 * The definitions in effect after TeX has read the lists in order, as far as one name has one
 * meaning: one made in a group stands for its name only where no other defines it.
 */
export function mergeDefinitions(
  lists: readonly (readonly DefinitionEntry[])[],
): Map<string, Definition> {
  const index = new Map<string, Definition>();
  const grouped = new Set<string>();
  for (const read of lists.flat()) {
    // A `\let` of a macro that the files define copies it; one of anything else is left out.
    const target = read.alias === undefined ? read : index.get(read.alias);
    if (!target) continue;
    const entry: DefinitionEntry =
      target === read
        ? read
        : { ...target, name: read.name, provided: false, grouped: read.grouped };
    const yields = entry.provided || entry.grouped;
    if (yields && index.has(entry.name) && !grouped.has(entry.name)) continue;
    index.set(entry.name, entry);
    if (entry.grouped) grouped.add(entry.name);
    else grouped.delete(entry.name);
  }
  return index;
}

/** The text with a new body for the definition of `name` that is in effect; null without one. */
export function replaceDefinitionBody(text: string, name: string, body: string): string | null {
  const definition = mergeDefinitions([readDefinitions({ path: "", text })]).get(name);
  if (!definition) return null;
  const from = definition.offset;
  return applyChanges(text, [{ from, to: from + definition.body.length, insert: body }]);
}

const MATH_DEFINITIONS = new Set([
  "newcommand",
  "renewcommand",
  "providecommand",
  "DeclareRobustCommand",
]);

/** The macros for the math typesetter: replacement texts by name, with its backslash. */
export function mathMacros(text: string): Record<string, string> {
  const macros: Record<string, string> = {};
  for (const site of findDefinitions(text)) {
    const { command, kind, name, star, bodies } = site;
    const key = `\\${name}`;
    if (kind === "operator") macros[key] = `\\operatorname${star ? "*" : ""}{${bodies[0].code}}`;
    else if (
      (MATH_DEFINITIONS.has(command) || (kind === "def" && definesMacro(site))) &&
      !(command === "providecommand" && key in macros)
    )
      macros[key] = mathBody(bodies[0].code);
  }
  return macros;
}
