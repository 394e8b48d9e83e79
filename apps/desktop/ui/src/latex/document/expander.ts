import { composeAccents } from "../scan/accents";
import { nameSet, skipGap } from "../scan/characters";
import { stripComments } from "../scan/comments";
import { formatCounter, isCounterStyle } from "../scan/counters";
import { applyArguments, type Macro, type Macros } from "../scan/expansion";
import { macroArguments } from "../scan/macro-use";
import { plainText } from "../scan/plain-text";
import { Scanner, type ControlSequence } from "../scan/scanner";
import { printedBody } from "../visual/macro-body";
import { CITATION_COMMANDS, REFERENCE_COMMANDS } from "../syntax/vocabulary";
import type { Counters } from "./counters";
import names from "./names.json";

const NAMES = new Map(Object.entries(names));
const VANISHING = nameSet(
  "protect phantomsection nobreak relax ignorespaces xspace unskip noindent centering hfill par",
);
const SPACING = nameSet("\\ newline linebreak quad qquad");
const VANISHING_WITH_ARGUMENT = new Set([
  ...CITATION_COMMANDS,
  ...REFERENCE_COMMANDS,
  ...nameSet("label index footnote glsadd"),
]);
const LOGOS = nameSet("TeX LaTeX");

export const DEEPEST_EXPANSION = 8;
/** The characters that macros may produce for one text, and for a whole document. */
const TEXT_ALLOWANCE = 10_000;
const DOCUMENT_ALLOWANCE = 1_000_000;

/** The text that takes the place of a command and its arguments, which end at `to`. */
export interface Replacement {
  text: string;
  to: number;
}

/** The body of `macro`, filled with the arguments that follow `position`. */
export function useMacro(scanner: Scanner, position: number, macro: Macro): Replacement | null {
  const read = macroArguments(scanner, position, macro);
  if (!read) return null;
  const args = read.args.map((argument) => argument.code);
  return {
    text: applyArguments(
      { ...macro, body: stripComments(macro.body) },
      args,
      read.options[0]?.code,
    ),
    to: read.to,
  };
}

/** Expands text with the macros, counters and language that the document has so far. */
export class Expander {
  readonly macros = new Map<string, Macro>();
  /** The commands that names stand for after a `\let`, which come before any macro of theirs. */
  readonly aliases: Map<string, string>;
  language: "de" | "en" = "en";
  private textAllowance = 0;
  private documentAllowance = DOCUMENT_ALLOWANCE;

  constructor(
    private readonly counters: Counters,
    private readonly projectMacros: Macros | null | undefined,
    projectAliases?: ReadonlyMap<string, string> | null,
  ) {
    this.aliases = new Map(projectAliases ?? []);
  }

  macro(name: string): Macro | undefined {
    // The project's list knows no order, so its `\thesection` might be the one of the appendix.
    return (
      this.macros.get(name) ??
      (this.counterFormat(name) === null ? this.projectMacros?.get(name) : undefined)
    );
  }

  /** The text with its macros expanded, commands and braces kept. */
  latex(text: string): string {
    this.textAllowance = TEXT_ALLOWANCE;
    return this.expand(text, 0);
  }

  /** The text expanded, without commands and braces. */
  title(text: string): string {
    return plainText(composeAccents(this.latex(text)));
  }

  /** As `title`, for use after the reading: each call has an allowance of its own. */
  titleAfterwards(text: string): string {
    this.documentAllowance = DOCUMENT_ALLOWANCE;
    return this.title(text);
  }

  private counterFormat(name: string): string | null {
    return name.startsWith("the") ? this.counters.format(name.slice(3)) : null;
  }

  private expand(text: string, depth: number): string {
    if (depth > DEEPEST_EXPANSION || !text.includes("\\")) return text;
    const scanner = new Scanner(text, { code: text });
    let result = "";
    let copied = 0;
    for (let command = scanner.nextControlSequence(0); command;) {
      // A name that a `\let` gave a command prints what that command prints, not a macro's body.
      const alias = this.aliases.get(command.name);
      const named = alias === undefined ? command : { ...command, name: alias };
      const replacement =
        this.builtIn(scanner, named) ??
        (alias === undefined ? this.defined(scanner, command) : this.symbol(named));
      if (replacement) {
        // The empty group keeps a command before this one from running into the new text.
        result += `${text.slice(copied, command.from)}{}${this.expand(replacement.text, depth + 1)}{}`;
        // TeX reads the blanks after a control word as the end of its name, and prints none.
        const bare = replacement.to === command.to && /^[a-zA-Z@]/.test(command.name);
        copied = bare ? skipGap(text, command.to) : replacement.to;
      }
      command = scanner.nextControlSequence(replacement?.to ?? command.to);
    }
    return result + text.slice(copied);
  }

  private builtIn(scanner: Scanner, command: ControlSequence): Replacement | null {
    const { name, to } = command;
    const withArguments = (shape: string, text: (first: string) => string) => {
      const read = scanner.command(command, shape);
      return read && { text: text(read.args.at(0)?.text ?? ""), to: read.to };
    };
    if (VANISHING.has(name)) return { text: "", to };
    if (SPACING.has(name)) return { text: " ", to };
    if (LOGOS.has(name)) return { text: name, to };
    if (name === "footnotemark") return withArguments("o", () => "");
    if (name === "texorpdfstring") return withArguments("tt", (first) => first);
    if (VANISHING_WITH_ARGUMENT.has(name)) return withArguments("oot", () => "");
    if (!isCounterStyle(name)) return null;
    return withArguments("t", (counter) => formatCounter(this.counters.get(counter.trim()), name));
  }

  /** A counter's number or a symbol that the command prints. */
  private symbol({ name, to }: ControlSequence): Replacement | null {
    const text = this.counterFormat(name) ?? NAMES.get(name)?.[this.language];
    return text === undefined ? null : { text, to };
  }

  private defined(scanner: Scanner, command: ControlSequence): Replacement | null {
    const { name, to } = command;
    const macro = this.macro(name);
    if (!macro) return this.symbol(command);
    if (this.textAllowance <= 0 || this.documentAllowance <= 0) return null;
    // A title reads what the macro prints: its spacing and font commands print no text.
    const replacement = useMacro(scanner, to, { ...macro, body: printedBody(macro.body) });
    const cost = macro.body.length + (replacement?.text.length ?? 0);
    this.textAllowance -= cost;
    this.documentAllowance -= cost;
    return replacement;
  }
}
