// The arguments that a use of a document's macro takes, read as TeX reads them.
import { commandNameAt, skipBlanks } from "./characters";
import { shapeOf, type Macro } from "./expansion";
import type { Argument, Arguments, Scanner } from "./scanner";

/**
 * Characters that TeX would take as an argument without braces, but that the writer more likely
 * meant as math, an alignment or a parameter: a use before one is not read.
 */
const UNSURE_TOKENS = new Set(["$", "&", "#", "^", "_"]);

const BLANK_LINE = /\n[ \t]*\r?\n/;

/**
 * An argument that runs up to the next blank outside braces on its line, as `#1 ` takes it, and
 * the blanks that end it; null without one. An argument that is one group loses its braces.
 */
function toBlank(scanner: Scanner, position: number): { argument: Argument; to: number } | null {
  const { code, text } = scanner;
  let at = position;
  while (at < code.length && !/[\s}]/.test(code[at])) {
    if (code[at] === "{") {
      const close = scanner.close(at);
      if (close < 0) return null;
      at = close + 1;
    } else at += code[at] === "\\" ? 1 + (commandNameAt(code, at)?.length ?? 0) : 1;
  }
  // A comment's blanks are no blank: the argument would run on into the next line.
  if (at === position || !/[ \t\r\n]/.test(text[at] ?? "")) return null;
  const whole = code[position] === "{" && scanner.close(position) === at - 1;
  const [contentFrom, contentTo] = whole ? [position + 1, at - 1] : [position, at];
  const argument = {
    from: position,
    to: at,
    contentFrom,
    contentTo,
    text: text.slice(contentFrom, contentTo),
    code: code.slice(contentFrom, contentTo),
  };
  return { argument, to: skipBlanks(text, at) };
}

/** The arguments of a use of a macro whose parameters `delimiters` end; null where one is missing. */
function delimitedArguments(
  scanner: Scanner,
  position: number,
  delimiters: readonly string[],
): Arguments | null {
  const read: Arguments = { options: [], args: [], to: position };
  for (const delimiter of delimiters) {
    // The blanks after the macro's name are no part of its first argument.
    const from = read.to === position ? skipBlanks(scanner.code, position) : read.to;
    const found = delimiter === "" ? scanner.token(from) : toBlank(scanner, from);
    if (!found) return null;
    const argument = "argument" in found ? found.argument : found;
    read.args.push(argument);
    read.to = found.to;
  }
  return read;
}

/** Whether TeX reads the arguments as they were read: no paragraph ends before one of them. */
function readsSurely(scanner: Scanner, position: number, read: Arguments): boolean {
  const present = [...read.options, ...read.args]
    .filter((argument): argument is Argument => argument !== null)
    .sort((a, b) => a.from - b.from);
  let gapFrom = position;
  for (const argument of present) {
    if (BLANK_LINE.test(scanner.text.slice(gapFrom, argument.from))) return false;
    if (argument.from === argument.contentFrom && UNSURE_TOKENS.has(argument.code)) return false;
    gapFrom = argument.to;
  }
  return true;
}

/**
 * The arguments of a use of `macro` whose name ends at `position`, as TeX takes them: each a group,
 * or without braces one control sequence or character, blanks skipped before it; for a `\def` whose
 * parameters end at blanks, what runs up to each blank. Null where one is missing, or where the
 * text can't be read surely so: a paragraph ends before an argument, or one is a math shift, an
 * alignment tab, a parameter, a superscript or a subscript.
 */
export function macroArguments(scanner: Scanner, position: number, macro: Macro): Arguments | null {
  if (macro.delimiters) return delimitedArguments(scanner, position, macro.delimiters);
  const read = scanner.arguments(position, shapeOf(macro));
  return read && readsSurely(scanner, position, read) ? read : null;
}
