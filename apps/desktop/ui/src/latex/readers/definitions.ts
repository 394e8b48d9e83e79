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
import { groupedSites, siteScopes } from "./definition-scopes";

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

/** The commands that names stand for after a `\let`, by those names. */
export type Aliases = ReadonlyMap<string, string>;

/** The commands that print nothing and take no arguments, which a `\let` may copy. */
export const EMPTY_COMMANDS: ReadonlySet<string> = new Set(["relax", "empty", "@empty"]);

/** What names mean at a place of a text. */
export interface Meanings {
  /** The macros in effect there. */
  definitions: Definitions | null;
  /** The names that a `\let` gave commands other than those macros. */
  aliases: Aliases | null;
}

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

/** `aliases` with `name` standing for `target`, or for nothing when that is null. */
function withAlias(aliases: Aliases | null, name: string, target: string | null): Aliases | null {
  if (target === null && !aliases?.has(name)) return aliases;
  const changed = new Map(aliases ?? []);
  if (target === null) changed.delete(name);
  else changed.set(name, target);
  return changed.size > 0 ? changed : null;
}

/** `meanings` with `definition` in effect, and its name no longer what a `\let` made it. */
export function withDefinition(meanings: Meanings, definition: Definition): Meanings {
  return {
    definitions: new Map(meanings.definitions ?? []).set(definition.name, definition),
    aliases: withAlias(meanings.aliases, definition.name, null),
  };
}

/**
 * Whether the macro in effect for the name of `site` means something else than this definition
 * of it. Read by what it means, not where it stands, which an index read before the last edits
 * may not know yet.
 */
function redefines(before: Meanings, site: DefinitionSite): boolean {
  const held = before.definitions?.get(site.name);
  if (held === undefined) return false;
  const { arity, optional, delimited, delimiters, bodies } = site;
  const written = delimited && delimiters ? delimiters.join("|") : "";
  return (
    held.body !== bodies[0].text ||
    held.arity !== arity ||
    held.optional !== (optional ?? undefined) ||
    (held.delimiters?.join("|") ?? "") !== written
  );
}

/**
 * The meanings once TeX has read the definition `site` of `text`, where `before` held. A `\let`
 * takes effect where it stands, and so does a macro defined in a group (`local`). One defined
 * outside any group is in the index of the files already; where the index holds another
 * definition of the name, as a later `\renewcommand` of it, this one holds from here on. It ends
 * what a `\let` made its name. `lineAt` gives the line of a position of the file `path`, and
 * `inGroup` tells that the site stands in a group, which may end what it defines.
 */
export function meaningsAfter(
  before: Meanings,
  site: DefinitionSite,
  text: string,
  local: boolean,
  place: { path: string; lineAt: (position: number) => number; inGroup?: boolean },
): Meanings {
  if (site.kind === "let") {
    const other = letTarget(site, text);
    const target = other === null ? undefined : before.definitions?.get(other);
    if (target) return withDefinition(before, { ...target, name: site.name });
    // Through earlier `\let`s, to the command that the name stands for in the end.
    const command = other === null ? null : (before.aliases?.get(other) ?? other);
    return { ...before, aliases: withAlias(before.aliases, site.name, command) };
  }
  const held = local || (!place.inGroup && redefines(before, site));
  if (held && definesReadableMacro(site))
    return withDefinition(before, definitionOf(site, place.path, place.lineAt(site.from)));
  return { ...before, aliases: withAlias(before.aliases, site.name, null) };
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

/** The definitions of a text outside one another's bodies, with where each stops holding. */
interface ScopedSites {
  text: string;
  sites: DefinitionSite[];
  /** Where the group of each closes, or null for one that holds beyond it. */
  ends: (number | null)[];
}

/** Those that `meaningsAt` read last: the tables of one text ask for their places one by one. */
let lastScoped: ScopedSites | null = null;

function scopedSites(text: string): ScopedSites {
  if (lastScoped?.text === text) return lastScoped;
  const scanner = codeScanner(text);
  const sites = findDefinitions(scanner);
  lastScoped = { text, sites, ends: siteScopes(scanner, sites) };
  return lastScoped;
}

/**
 * What names mean at `position` of the file `path`, whose text is `text`, where `project` gives
 * what they mean by the files: a definition made in a group around the place holds there, and a
 * `\let` from where it stands, as TeX reads them. Answers the project's definitions and aliases
 * themselves where nothing before the place changes them.
 */
export function meaningsAt(text: string, position: number, project: Meanings, path = ""): Meanings {
  const { sites, ends } = scopedSites(text);
  let meanings: Meanings = { definitions: project.definitions, aliases: project.aliases };
  let lineAt: ((position: number) => number) | null = null;
  const place = { path, lineAt: (at: number) => (lineAt ??= lineNumbers(text))(at) };
  for (let at = 0; at < sites.length && sites[at].to <= position; at++) {
    const end = ends[at];
    if (end !== null && end <= position) continue;
    meanings = meaningsAfter(meanings, sites[at], text, end !== null, {
      ...place,
      inGroup: end !== null,
    });
  }
  return meanings;
}

/**
 * The definitions in effect after TeX has read the lists in order, as far as one name has one
 * meaning: one made in a group stands for its name only where no other defines it.
 */
export function mergeDefinitions(
  lists: readonly (readonly DefinitionEntry[])[],
): Map<string, Definition> {
  return mergeMeanings(lists).definitions;
}

/**
 * What names mean after TeX has read the lists in order: the definitions, as `mergeDefinitions`
 * gives them, and the names that a `\let` outside any group gave a command the files don't
 * define, such as `\textbf`. One in a group ends with it, so it gives no name here.
 */
export function mergeMeanings(lists: readonly (readonly DefinitionEntry[])[]): {
  definitions: Map<string, Definition>;
  aliases: Aliases | null;
} {
  const index = new Map<string, Definition>();
  const grouped = new Set<string>();
  let aliases: Aliases | null = null;
  for (const read of lists.flat()) {
    // A `\let` of a macro that the files define copies it; one of another command names it.
    const target = read.alias === undefined ? read : index.get(read.alias);
    if (!target) {
      // As in a walk, the name's macro stays for the readers that know no such command.
      if (read.alias && !read.grouped)
        aliases = withAlias(aliases, read.name, aliases?.get(read.alias) ?? read.alias);
      continue;
    }
    const entry: DefinitionEntry =
      target === read
        ? read
        : { ...target, name: read.name, provided: false, grouped: read.grouped };
    const yields = entry.provided || entry.grouped;
    if (yields && (index.has(entry.name) || aliases?.has(entry.name)) && !grouped.has(entry.name))
      continue;
    index.set(entry.name, entry);
    if (!entry.grouped) aliases = withAlias(aliases, entry.name, null);
    if (entry.grouped) grouped.add(entry.name);
    else grouped.delete(entry.name);
  }
  return { definitions: index, aliases };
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
