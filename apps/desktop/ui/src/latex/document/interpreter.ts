import { nameSet } from "../scan/characters";
import { opensCondition } from "../scan/conditionals";
import { siteScopes } from "../readers/definition-scopes";
import { letTarget } from "../readers/definitions";
import {
  definesReadableMacro,
  findDefinitions,
  readDefinitionAt,
  type DefinitionSite,
} from "../scan/definitions";
import { findBeginDocument } from "../scan/document";
import { lineNumbers } from "../scan/lines";
import { extensionOf, folderOf, normalize, relativePath } from "../scan/paths";
import type { Range } from "../scan/ranges";
import { Scanner, type Command, type ControlSequence } from "../scan/scanner";
import { INCLUDE_COMMANDS } from "../syntax/vocabulary";
import { decideTest, openCondition } from "./condition-tests";
import { DEEPEST_EXPANSION, useMacro } from "./expander";
import { LIST_HANDLERS } from "./list-commands";
import { NUMBERED_HANDLERS, numberDisplay } from "./numbered-commands";
import { prepare } from "./prepare";
import { Reading } from "./reading";
import { SETUP_HANDLERS } from "./setup-commands";
import type { DocumentSource } from "./types";

const HANDLERS = new Map([...SETUP_HANDLERS, ...NUMBERED_HANDLERS, ...LIST_HANDLERS]);
const IMPORT_COMMANDS = nameSet(
  "import subimport inputfrom subinputfrom includefrom subincludefrom",
);

const COMMAND_BUDGET = 200_000;
/** The characters that files and macros may bring in all, however often each is used. */
const CHARACTER_BUDGET = 20_000_000;
/** How deep files, branches and macros may lie in one another. */
const DEEPEST_NESTING = 100;

/** A text being read: a file, or the body of a macro used in it. */
interface Input {
  scanner: Scanner;
  file: string;
  lineAt(position: number): number;
  /** The macros whose bodies it lies in, outermost first. */
  expanding: readonly string[];
}

function includeShape(name: string): string | null {
  if (IMPORT_COMMANDS.has(name)) return "mm";
  return INCLUDE_COMMANDS.has(name) || name === "InputIfFileExists" ? "m" : null;
}

/** Whether a macro's body can change what the document lists. */
function isStructural(body: string): boolean {
  return (body.match(/\\[a-zA-Z]+/g) ?? []).some(
    (word) => HANDLERS.has(word.slice(1)) || includeShape(word.slice(1)),
  );
}

/**
 * Where the `\let`s of a text stand that TeX may forget again: in a group, or within braces, which
 * may be a group as well as an argument.
 */
function letsInGroups(scanner: Scanner): Set<number> {
  const sites = findDefinitions(scanner);
  const ends = siteScopes(scanner, sites);
  const grouped = new Set<number>();
  const braces = /\\[{}\\]|[{}]/g;
  let depth = 0;
  sites.forEach(({ kind, from }, at) => {
    for (let brace = braces.exec(scanner.code); brace; brace = braces.exec(scanner.code)) {
      // The one at or after the site is counted for the next.
      if (brace.index >= from) {
        braces.lastIndex = brace.index;
        break;
      }
      if (brace[0] === "{") depth++;
      else if (brace[0] === "}") depth = Math.max(0, depth - 1);
    }
    if (kind === "let" && (ends[at] !== null || depth > 0)) grouped.add(from);
  });
  return grouped;
}

/** Reads a document command by command, following its includes, conditions and macros. */
class Interpreter {
  private commands = COMMAND_BUDGET;
  private characters = CHARACTER_BUDGET;
  private nesting = 0;
  private readonly visiting = new Set<string>();
  private readonly structural = new Map<string, boolean>();
  /** Of each text read, where its `\let`s inside a group stand. */
  private readonly groupedLets = new Map<string, Set<number>>();

  constructor(private readonly reading: Reading) {}

  readFile(file: string): void {
    const { reading } = this;
    const text = this.visiting.has(file) || this.commands <= 0 ? null : reading.source.read(file);
    if (typeof text !== "string") return;
    const code = prepare(text);
    const scanner = new Scanner(code, { code });
    if (file === reading.source.root) this.start(scanner);
    else reading.included.add(file);
    this.characters -= text.length;
    this.visiting.add(file);
    this.read({ scanner, file, lineAt: lineNumbers(code), expanding: [] });
    this.visiting.delete(file);
  }

  private start(main: Scanner): void {
    this.reading.inDocument = findBeginDocument(main) === null;
    if (!main.first("documentclass") && main.first("chapter")) this.reading.counters.becomeBook();
  }

  private read(input: Input, { from, to }: Range = { from: 0, to: Infinity }): void {
    if (this.nesting >= DEEPEST_NESTING) return;
    this.nesting++;
    let command = input.scanner.nextControlSequence(from);
    while (command && command.from < to && this.characters > 0 && this.commands-- > 0) {
      command = input.scanner.nextControlSequence(this.perform(input, command) ?? command.to);
    }
    this.nesting--;
  }

  /** Carries a command out, and answers where to go on when that is after its arguments. */
  private perform(input: Input, command: ControlSequence): number | undefined {
    const { reading } = this;
    const { conditions } = reading;
    const { scanner } = input;
    const { name } = command;
    if (opensCondition(scanner.code, command)) return openCondition(reading, scanner.code, command);
    if (name === "or" || name === "else") conditions[name]();
    if (name === "fi") conditions.closeTo(conditions.depth - 1);

    const definition = readDefinitionAt(scanner, command);
    if (definition) return this.define(definition, scanner);
    const shape = includeShape(name);
    if (shape) return this.include(input, scanner.command(command, shape));
    if (!conditions.active) return undefined;
    if (name === "ifthenelse") return this.branch(input, scanner.command(command, "mmm"));

    // A name that a `\let` gave a command such as `\section` does what that command does.
    const alias = reading.expander.aliases.get(name);
    const handler = HANDLERS.get(alias ?? name);
    if (!handler) return alias === undefined ? this.expand(input, command) : undefined;
    const complete = scanner.command(alias ? { ...command, name: alias } : command, handler.shape);
    reading.place = { file: input.file, line: input.lineAt(command.from) };
    if (complete) handler.run(reading, complete);
    if (complete?.name === "begin") numberDisplay(reading, scanner.code, complete);
    return complete?.to;
  }

  /**
   * A `\let` copies a macro, and has its name stand for any other command. One in a group, which
   * this reading doesn't follow, is left to the drawing of the text where it holds.
   */
  private let(site: DefinitionSite, scanner: Scanner): void {
    const { expander } = this.reading;
    const target = letTarget(site, scanner.code);
    if (target === null || this.lettedInGroup(scanner).has(site.from)) return;
    const alias = expander.aliases.get(target);
    const macro = alias === undefined ? expander.macro(target) : undefined;
    if (macro) {
      expander.macros.set(site.name, macro);
      expander.aliases.delete(site.name);
    } else {
      expander.aliases.set(site.name, alias ?? target);
      expander.macros.delete(site.name);
    }
  }

  private lettedInGroup(scanner: Scanner): Set<number> {
    let grouped = this.groupedLets.get(scanner.code);
    if (!grouped) this.groupedLets.set(scanner.code, (grouped = letsInGroups(scanner)));
    return grouped;
  }

  private define(site: DefinitionSite, scanner: Scanner): number {
    const { conditions, expander } = this.reading;
    if (site.kind === "let") {
      if (conditions.active) this.let(site, scanner);
      return site.to;
    }
    const yields =
      site.command === "providecommand" &&
      (expander.macro(site.name) !== undefined || expander.aliases.has(site.name));
    if (conditions.active && definesReadableMacro(site) && !yields) {
      expander.aliases.delete(site.name);
      expander.macros.set(site.name, {
        body: site.bodies[0].code,
        arity: site.arity,
        optional: site.optional ?? undefined,
        ...(site.delimited && site.delimiters && { delimiters: site.delimiters }),
      });
    }
    return site.to;
  }

  private targetOf(input: Input, { name, args }: Command): string | null {
    const { reading } = this;
    const base =
      name.startsWith("sub") && IMPORT_COMMANDS.has(name) ? input.file : reading.source.root;
    const path = args.map((argument) => reading.title(argument.code)).join("/");
    return path === ""
      ? null
      : normalize(folderOf(base) + (extensionOf(path) ? path : `${path}.tex`));
  }

  private include(input: Input, command: Command | null): number | undefined {
    const { conditions, pageFiles, inactive, source } = this.reading;
    let target = command && this.targetOf(input, command);
    if (!command || !target) return command?.to;
    // A dot in a name such as `chapter1.2` starts no extension.
    if (extensionOf(target) !== "tex" && typeof source.read(`${target}.tex`) === "string")
      target += ".tex";
    if (command.name === "include") pageFiles.add(target);
    if (conditions.active) this.readFile(target);
    else if (conditions.subject && !inactive.has(target)) {
      const file = relativePath(folderOf(source.root), input.file);
      inactive.set(target, { ...conditions.subject, file, line: input.lineAt(command.from) });
    }
    return command.to;
  }

  private branch(input: Input, command: Command | null): number | undefined {
    if (!command) return undefined;
    const { conditions } = this.reading;
    const [test, ...branches] = command.args;
    const { truth, subject } = decideTest(this.reading, test.code);
    branches.forEach(({ contentFrom, contentTo }, index) => {
      const { depth } = conditions;
      conditions.openIf(truth === (index === 0), subject);
      this.read(input, { from: contentFrom, to: contentTo });
      conditions.closeTo(depth);
    });
    return command.to;
  }

  private expand(input: Input, command: ControlSequence): number | undefined {
    const macro = this.reading.expander.macro(command.name);
    const { expanding } = input;
    // A macro that calls itself would loop in TeX; here its calls would multiply up to the budget.
    if (!macro || expanding.length >= DEEPEST_EXPANSION || expanding.includes(command.name)) {
      return undefined;
    }
    if (!this.structural.has(macro.body)) this.structural.set(macro.body, isStructural(macro.body));
    const use = this.structural.get(macro.body) && useMacro(input.scanner, command.to, macro);
    if (!use) return undefined;
    this.characters -= use.text.length;
    const line = input.lineAt(command.from);
    const scanner = new Scanner(use.text, { code: use.text });
    const inner = [...expanding, command.name];
    this.read({ scanner, file: input.file, lineAt: () => line, expanding: inner });
    return use.to;
  }
}

/** Reads the whole document. The work is bounded on any input. */
export function interpret(source: DocumentSource): Reading {
  const reading = new Reading(source);
  new Interpreter(reading).readFile(source.root);
  for (const file of reading.included) reading.inactive.delete(file);
  return reading;
}
