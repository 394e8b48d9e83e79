import { commandNameEnd, skipBlanks } from "./characters";
import { expandMacros, type Macros } from "./expansion";
import type { Range } from "./ranges";
import { Scanner, type ControlSequence } from "./scanner";

/** The value of a text that is nothing but an integer, else null. */
export function readInteger(text: string): number | null {
  const trimmed = text.trim();
  return /^[+-]?\d+$/.test(trimmed) ? Number(trimmed) : null;
}

/** Compares as `\ifnum` does; `relation` is `<`, `>` or `=`. */
export function compareNumbers(left: number, relation: string, right: number): boolean {
  if (relation === "<") return left < right;
  return relation === ">" ? left > right : left === right;
}

/** The truth of an `\ifthenelse` test (`\equal`, or two integers compared); null when unknown. */
export function evaluateTest(test: string, macros: Macros | null | undefined): boolean | null {
  const scanner = new Scanner(test.trim());
  const equal = scanner.first("equal", "mm", { from: 0, to: 1 });
  if (equal) {
    if (equal.to < scanner.text.length) return null;
    const [left, right] = equal.args.map((side) => expandMacros(side.code, macros).trim());
    return left === right;
  }
  const comparison = expandMacros(scanner.code.replace(/\\(?:value|lengthtest)\b/g, ""), macros);
  const parts = comparison.replace(/[{}]/g, "").split(/([<>=])/);
  if (parts.length !== 3) return null;
  const left = readInteger(parts[0]);
  const right = readInteger(parts[2]);
  return left === null || right === null ? null : compareNumbers(left, parts[1], right);
}

/**
 * Whether `command` starts a condition that a `\fi` ends. `\iftoggle{…}` and its like take their
 * branches as arguments, and `\newif\ifdraft` only names a condition.
 */
export function opensCondition(code: string, { from, to }: ControlSequence): boolean {
  return opensConditionAt(code, from, to);
}

/** Whether the control sequence `from`…`to` of `code` is the one named `name`. */
function isNamed(code: string, from: number, to: number, name: string): boolean {
  return to - from === name.length + 1 && code.startsWith(name, from + 1);
}

/** `opensCondition`, read from the code, since the match of all conditions makes no names. */
function opensConditionAt(code: string, from: number, to: number): boolean {
  if (!code.startsWith("if", from + 1)) return false;
  if (isNamed(code, from, to, "iff") || isNamed(code, from, to, "ifthenelse")) return false;
  if (followsNewif(code, from)) return false;
  return (
    isNamed(code, from, to, "iftrue") ||
    isNamed(code, from, to, "iffalse") ||
    code[skipBlanks(code, to)] !== "{"
  );
}

const SPACE = /\s/;
const NEWIF = "\\newif";

/**
 * Whether the 16 characters before `from` end with `\newif` and white space. Read from the end, as
 * most commands have no white space before them: a text holds thousands of conditions.
 */
function followsNewif(code: string, from: number): boolean {
  const start = Math.max(0, from - 16);
  let end = from;
  while (end > start && SPACE.test(code[end - 1])) end--;
  return end - NEWIF.length >= start && code.startsWith(NEWIF, end - NEWIF.length);
}

/** A condition from its `\if…` to its `\fi`. */
export interface Condition {
  /** Its own `\or` and `\else` commands, in order. */
  separators: ControlSequence[];
  fi: Range;
}

/**
 * The backslash of a conditional word, or of an escaped backslash, which hides what follows it.
 * The search then stops only at the backslashes that start a control sequence, as a walk through
 * all of them would. The rest is a lookahead, so that `test` finds it without making a match.
 */
const CONDITIONAL_WORD = /\\(?=(?:if[a-zA-Z@]*|or|else|fi)(?![a-zA-Z@])|\\)/g;
const [BACKSLASH, LETTER_F, LETTER_I] = Array.from("\\fi", (character) => character.charCodeAt(0));

/**
 * Every closed condition of the text, by the position of its `\if…`. `leftOpen` learns how many
 * are still waiting for their `\fi` at the end of the text.
 */
export function matchConditions(
  scanner: Scanner,
  leftOpen?: (count: number) => void,
): Map<number, Condition> {
  const { code } = scanner;
  const conditions = new Map<number, Condition>();
  // The open conditions, innermost last: where each starts, and its separators so far.
  const open: number[] = [];
  const separators: (ControlSequence[] | null)[] = [];
  CONDITIONAL_WORD.lastIndex = 0;
  while (CONDITIONAL_WORD.test(code)) {
    const from = CONDITIONAL_WORD.lastIndex - 1;
    const to = commandNameEnd(code, from);
    CONDITIONAL_WORD.lastIndex = to;
    const first = code.charCodeAt(from + 1);
    if (first === BACKSLASH) continue;
    if (first === LETTER_I) {
      if (!opensConditionAt(code, from, to)) continue;
      open.push(from);
      separators.push(null);
    } else if (to - from === 3 && first === LETTER_F) {
      const start = open.pop();
      const own = separators.pop();
      // The `\fi` as a control sequence, as the separators are.
      const fi: ControlSequence = { name: "fi", from, to };
      if (start !== undefined) conditions.set(start, { separators: own ?? [], fi });
    } else if (open.length > 0) {
      const name = to - from === 3 ? "or" : "else";
      (separators[separators.length - 1] ??= []).push({ name, from, to });
    }
  }
  leftOpen?.(open.length);
  return conditions;
}

/** The branch that `\ifcase` takes for `value`; `from` is where its first branch starts. */
export function chosenBranch(
  { separators, fi }: Condition,
  from: number,
  value: number,
): Range | null {
  const otherwise = separators.findIndex((separator) => separator.name === "else");
  const numbered = 1 + (otherwise < 0 ? separators.length : otherwise);
  const listed = value >= 0 && value < numbered;
  if (!listed && otherwise < 0) return null;
  const index = listed ? value : numbered;
  return {
    from: index === 0 ? from : separators[index - 1].to,
    to: (separators.at(index) ?? fi).from,
  };
}
