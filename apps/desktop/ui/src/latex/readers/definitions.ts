import { applyChanges } from "../scan/changes";
import { definesMacro, findDefinitions } from "../scan/definitions";
import type { Macro } from "../scan/expansion";
import { lineNumbers } from "../scan/lines";
import { codeScanner } from "../scan/scanner";
import { mathBody } from "../visual/macro-body";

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
}

/** The definitions in effect, by name. */
export type Definitions = ReadonlyMap<string, Definition>;

/** The macro definitions of one file, in order. */
export function readDefinitions({ path, text }: { path: string; text: string }): DefinitionEntry[] {
  const lineAt = lineNumbers(text);
  return findDefinitions(codeScanner(text), { nested: true })
    .filter(definesMacro)
    .map(({ name, arity, optional, command, from, bodies: [body] }) => ({
      name,
      body: body.text,
      arity,
      ...(optional !== null && { optional }),
      path,
      offset: body.contentFrom,
      line: lineAt(from),
      provided: command === "providecommand",
    }));
}

/** The definitions in effect after TeX has read the lists in order. */
export function mergeDefinitions(
  lists: readonly (readonly DefinitionEntry[])[],
): Map<string, Definition> {
  const index = new Map<string, Definition>();
  for (const entry of lists.flat()) {
    if (!entry.provided || !index.has(entry.name)) index.set(entry.name, entry);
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
