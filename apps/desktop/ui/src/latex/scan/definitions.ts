import { commandNameAt, matchAt, skipBlanks, skipGap } from "./characters";
import type { Range } from "./ranges";
import { Scanner, scannerOf, type Argument, type ControlSequence } from "./scanner";

export type DefinitionKind = "command" | "def" | "environment" | "let" | "operator";

/** The commands that define something, by the form of their arguments. */
export const DEFINITION_COMMANDS: ReadonlyMap<string, DefinitionKind> = new Map([
  ["newcommand", "command"],
  ["renewcommand", "command"],
  ["providecommand", "command"],
  ["DeclareRobustCommand", "command"],
  ["def", "def"],
  ["gdef", "def"],
  ["edef", "def"],
  ["xdef", "def"],
  ["newenvironment", "environment"],
  ["renewenvironment", "environment"],
  ["let", "let"],
  ["DeclareMathOperator", "operator"],
]);

const DEFINING_NAMES: ReadonlySet<string> = new Set(DEFINITION_COMMANDS.keys());

/** A definition as it stands in the text, from its command to the end of its last body. */
export interface DefinitionSite extends Range {
  /** The defining command, such as `newcommand`. */
  command: string;
  kind: DefinitionKind;
  star: boolean;
  /** The defined name, without backslash. */
  name: string;
  /** The name as written, with its braces if it has any. */
  nameRange: Range;
  /** Where the name, options and parameter text end. */
  headEnd: number;
  arity: number;
  /** The default of the first argument. */
  optional: string | null;
  /** A `\def` whose parameter text holds more than `#1#2…`, a blank before the body too. */
  delimited: boolean;
  /**
   * What ends each parameter: nothing, as in `#1#2`, or a blank, as in `#1 `. Null where other
   * text delimits one, or stands before the first.
   */
  delimiters: readonly ("" | " ")[] | null;
  /** Two for an environment, none for `\let`, else one. */
  bodies: Argument[];
}

type Head = Pick<DefinitionSite, "headEnd" | "arity" | "optional" | "delimited" | "delimiters">;

const LET_VALUE = /[ \t]*(?:=[ \t]*)?(?:\\[a-zA-Z@]+|\\?[^\n])/y;
const PARAMETER_TEXT = /[^{}\n]{0,120}/y;

/** The end of the defined name at `from`, a control sequence or a closed group; -1 without one. */
function nameEnd(scanner: Scanner, from: number): number {
  const bare = commandNameAt(scanner.code, from);
  if (bare !== null) return from + 1 + bare.length;
  const close = scanner.code[from] === "{" ? scanner.close(from) : -1;
  return close > 0 ? close + 1 : -1;
}

/** The name, without backslash, that `from`…`to` gives; null for a group that holds no one name. */
function nameAt(code: string, from: number, to: number): string | null {
  if (code[from] === "\\") return code.slice(from + 1, to);
  return /^\s*\\?([^\s\\{}]+)\s*$/.exec(code.slice(from + 1, to - 1))?.[1] ?? null;
}

/**
 * A `\def`'s parameter text as TeX reads it: the blanks after a control word's name go, a comment
 * takes its line end with it, and a line end or blank before the body ends the last argument.
 */
function readParameters(scanner: Scanner, position: number): Head {
  const matched = matchAt(PARAMETER_TEXT, scanner.code, position)?.[0] ?? "";
  const end = position + matched.length;
  const afterWord = /[a-zA-Z@]/.test(scanner.code[position - 1] ?? "");
  const written = scanner.text.slice(
    afterWord ? skipBlanks(scanner.text, position) : position,
    end,
  );
  const uncommented = written.replace(/(?<!\\)%[^]*$/, "");
  const atLineEnd = uncommented === written && /^\r?\n/.test(scanner.text.slice(end, end + 2));
  const parameters = uncommented.replace(/\r$/, "") + (atLineEnd && written !== "" ? " " : "");
  const arity = parameters.match(/#[1-9]/g)?.length ?? 0;
  const blankDelimited = /^(?:#[1-9][ \t]*)*$/.test(parameters);
  return {
    headEnd: position + matched.trimEnd().length,
    arity,
    optional: null,
    delimited: parameters.replace(/#[1-9]/g, "") !== "",
    delimiters: blankDelimited
      ? [...parameters.matchAll(/#[1-9]([ \t]*)/g)].map(([, blanks]) => (blanks ? " " : ""))
      : null,
  };
}

function readHead(scanner: Scanner, position: number, kind: DefinitionKind): Head | null {
  const head: Head = {
    headEnd: position,
    arity: 0,
    optional: null,
    delimited: false,
    delimiters: null,
  };
  if (kind === "operator") return head;
  if (kind === "let") {
    const value = matchAt(LET_VALUE, scanner.code, position);
    return value && { ...head, headEnd: position + value[0].length };
  }
  if (kind === "def") return readParameters(scanner, position);
  const count = scanner.option(position);
  if (!count) return head;
  const fallback = scanner.option(count.to);
  const arity = Number(/^\s*(\d)\s*$/.exec(count.code)?.[1] ?? 0);
  return { ...head, headEnd: (fallback ?? count).to, arity, optional: fallback?.text ?? null };
}

/** The definition that `command` starts; null for any other command and for an incomplete one. */
export function readDefinitionAt(
  scanner: Scanner,
  command: ControlSequence,
): DefinitionSite | null {
  const kind = DEFINITION_COMMANDS.get(command.name);
  if (!kind) return null;
  const star = scanner.code[command.to] === "*";
  const nameFrom = skipGap(scanner.code, command.to + Number(star));
  const nameTo = nameEnd(scanner, nameFrom);
  const head = nameTo >= 0 ? readHead(scanner, nameTo, kind) : null;
  if (!head) return null;
  const bodies = scanner.arguments(
    head.headEnd,
    kind === "let" ? "" : kind === "environment" ? "mm" : "m",
  );
  // Read last, since a definition that is being typed has no body yet.
  const name = bodies && nameAt(scanner.code, nameFrom, nameTo);
  if (!bodies || !name) return null;
  return {
    ...head,
    from: command.from,
    to: bodies.to,
    command: command.name,
    kind,
    star,
    name,
    nameRange: { from: nameFrom, to: nameTo },
    bodies: bodies.args,
  };
}

/** How far after its command a definition may reach. */
const DEFINITION_REACH = 4000;

/** A definition's head and bodies, as positions in the text after its command. */
export interface DefinitionHead {
  name: Range;
  headEnd: number;
  /** The positions of each body's braces. */
  bodies: { open: number; close: number }[];
  end: number;
}

/** What `\command` defines, read from the text after it; null when no body follows. */
export function readDefinitionHead(after: string, command: string): DefinitionHead | null {
  const shift = command.length + 1;
  const scanner = new Scanner(`\\${command}${after.slice(0, DEFINITION_REACH)}`);
  const site = readDefinitionAt(scanner, { name: command, from: 0, to: shift });
  const at = (position: number) => position - shift;
  return (
    site && {
      name: { from: at(site.nameRange.from), to: at(site.nameRange.to) },
      headEnd: at(site.headEnd),
      bodies: site.bodies.map(({ from, to }) => ({ open: at(from), close: at(to - 1) })),
      end: at(site.to),
    }
  );
}

/** Every uncommented definition, in order. Those inside another's body count only with `nested`. */
export function findDefinitions(
  source: string | Scanner,
  { nested = false } = {},
): DefinitionSite[] {
  const scanner = scannerOf(source);
  const sites: DefinitionSite[] = [];
  for (let command = scanner.nextNamed(DEFINING_NAMES, 0); command;) {
    const site = readDefinitionAt(scanner, command);
    if (site) sites.push(site);
    command = scanner.nextNamed(
      DEFINING_NAMES,
      site ? (nested ? site.headEnd : site.to) : command.to,
    );
  }
  return sites;
}

/** Whether the site defines a macro that can be expanded from its body and arity alone. */
export function definesMacro(site: DefinitionSite): boolean {
  return site.kind === "command" || (site.kind === "def" && !site.delimited);
}

/** Whether a definition holds beyond the group it stands in: `\gdef`, `\xdef` or after `\global`. */
export function isGlobal(site: DefinitionSite, code: string): boolean {
  if (site.command === "gdef" || site.command === "xdef") return true;
  return /\\global\s*$/.test(code.slice(Math.max(0, site.from - 16), site.from));
}

/** Whether the site defines a macro whose arguments Orvu can read: undelimited, or up to a blank. */
export function definesReadableMacro(site: DefinitionSite): boolean {
  return definesMacro(site) || (site.kind === "def" && site.delimiters !== null);
}
