/** What expansion needs to know of a definition. */
export interface Macro {
  body: string;
  arity: number;
  /** The default of the first argument, when that is optional. */
  optional?: string;
  /** Of a `\def` whose arguments run up to a blank, what ends each: a blank, or nothing. */
  delimiters?: readonly ("" | " ")[];
}

/** Macros by name, without backslash. */
export type Macros = ReadonlyMap<string, Macro>;

/** How many characters an expansion may add, so that macros that multiply cannot freeze the page. */
export const EXPANSION_LIMIT = 100_000;

/**
 * Replaces each `#n` by the n-th argument; one without an argument stays. An argument that starts
 * with a letter keeps apart from a control word before it, as TeX's tokens do.
 */
export function substitute(body: string, args: readonly string[]): string {
  let added = 0;
  return body.replace(
    /(\\[a-zA-Z@]+)?#([1-9])|\\[^]/g,
    (parameter, word: string | undefined, digit?: string) => {
      const argument = digit === undefined ? undefined : args.at(Number(digit) - 1);
      if (argument === undefined || added > EXPANSION_LIMIT) return parameter;
      added += argument.length;
      if (word === undefined) return argument;
      return /^[a-zA-Z@]/.test(argument) ? `${word} ${argument}` : word + argument;
    },
  );
}

/** The macro's body with its arguments filled in; `optional` takes the place of its default. */
export function applyArguments(
  macro: Macro,
  args: readonly string[],
  optional?: string | null,
): string {
  return substitute(
    macro.body,
    macro.optional === undefined ? args : [optional ?? macro.optional, ...args],
  );
}

/** The argument shape of a use of `macro`, for a `Scanner`. */
export function shapeOf({ arity, optional }: Macro): string {
  return optional === undefined ? "t".repeat(arity) : "o" + "t".repeat(Math.max(0, arity - 1));
}

const ENDS_IN_WORD = /\\[a-zA-Z@]+$/;

/** A control word with the `{}` or the gap that follows it, or a control symbol. */
const CONTROL_SEQUENCE_USE = /\\([a-zA-Z@]+)(?:\{\}|[ \t]*(?:\r?\n[ \t]*)?)|\\[^]/g;

/** Replaces the macros that take no arguments by their bodies, at most `passes` levels deep. */
export function expandMacros(text: string, macros: Macros | null | undefined, passes = 6): string {
  if (!macros?.size) return text;
  let added = 0;
  let wordEnd = -1;
  // Whether a body put in holds a command, or may make one with the name before it: without either,
  // the next pass would find nothing to do.
  let nested = false;
  const expand = (use: string, name: string | undefined, position: number) => {
    const macro = name === undefined ? undefined : macros.get(name);
    const followsWord = position === wordEnd;
    const kept = macro?.arity !== 0 || added > EXPANSION_LIMIT;
    const result = kept ? use : macro.body;
    const endsInWord = ENDS_IN_WORD.test(result.slice(-64));
    wordEnd = endsInWord ? position + use.length : -1;
    if (kept) return use;
    added += result.length;
    nested ||= followsWord || result.includes("\\");
    // Letters must not run into the name of a command before them.
    const lead = followsWord && /^[a-zA-Z]/.test(result) ? " " : "";
    // The blanks after the name, which TeX skips, or its `{}`: either stays only to keep a command
    // that the body ends in apart from what follows.
    return lead + result + (endsInWord ? use.replace(/^\\[a-zA-Z@]+/, "") : "");
  };
  for (let pass = 0; pass < passes; pass++) {
    wordEnd = -1;
    nested = false;
    const expanded = text.replace(CONTROL_SEQUENCE_USE, expand);
    if (expanded === text) break;
    text = expanded;
    if (!nested) break;
  }
  return text;
}
