import { nameSet } from "../scan/characters";
import { opensCondition } from "../scan/conditionals";
import { definesReadableMacro, readDefinitionAt, type DefinitionSite } from "../scan/definitions";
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

/** Reads a document command by command, following its includes, conditions and macros. */
class Interpreter {
  private commands = COMMAND_BUDGET;
  private characters = CHARACTER_BUDGET;
  private nesting = 0;
  private readonly visiting = new Set<string>();
  private readonly structural = new Map<string, boolean>();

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
    if (definition) return this.define(definition);
    const shape = includeShape(name);
    if (shape) return this.include(input, scanner.command(command, shape));
    if (!conditions.active) return undefined;
    if (name === "ifthenelse") return this.branch(input, scanner.command(command, "mmm"));

    const handler = HANDLERS.get(name);
    if (!handler) return this.expand(input, command);
    const complete = scanner.command(command, handler.shape);
    reading.place = { file: input.file, line: input.lineAt(command.from) };
    if (complete) handler.run(reading, complete);
    if (complete && name === "begin") numberDisplay(reading, scanner.code, complete);
    return complete?.to;
  }

  private define(site: DefinitionSite): number {
    const { conditions, expander } = this.reading;
    const yields = site.command === "providecommand" && expander.macro(site.name) !== undefined;
    if (conditions.active && definesReadableMacro(site) && !yields) {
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
