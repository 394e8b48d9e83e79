import { skipBlanks } from "./characters";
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
export function opensCondition(code: string, { name, from, to }: ControlSequence): boolean {
  if (!name.startsWith("if") || name === "iff" || name === "ifthenelse") return false;
  if (followsNewif(code, from)) return false;
  return name === "iftrue" || name === "iffalse" || code[skipBlanks(code, to)] !== "{";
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
 * A conditional word, or an escaped backslash, which hides what follows it. The search then stops
 * only at the backslashes that start a control sequence, as a walk through all of them would.
 */
const CONDITIONAL_WORD = /\\(?:(if[a-zA-Z@]*|or|else|fi)(?![a-zA-Z@])|\\)/g;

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
  const open: { from: number; separators: ControlSequence[] }[] = [];
  CONDITIONAL_WORD.lastIndex = 0;
  for (let match = CONDITIONAL_WORD.exec(code); match; match = CONDITIONAL_WORD.exec(code)) {
    const [, name] = match;
    if (name === undefined) continue;
    const next = { name, from: match.index, to: match.index + 1 + name.length };
    if (opensCondition(code, next)) open.push({ from: next.from, separators: [] });
    else if (next.name === "or" || next.name === "else") open.at(-1)?.separators.push(next);
    else if (next.name === "fi") {
      const closed = open.pop();
      if (closed) conditions.set(closed.from, { separators: closed.separators, fi: next });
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
