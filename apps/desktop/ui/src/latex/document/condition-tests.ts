// The tests of TeX's conditionals, as far as the sources alone decide them.
import { matchAt } from "../scan/characters";
import { compareNumbers, readInteger } from "../scan/conditionals";
import { Scanner, type ControlSequence } from "../scan/scanner";
import type { Reading } from "./reading";
import type { Switch } from "./types";

const NUMBER = String.raw`\s*([+-]?\d+|\\value\s*\{[^{}]*\}|\\[a-zA-Z@]+)`;
const CASE_TEST = new RegExp(NUMBER, "y");
const NUMBER_TEST = new RegExp(String.raw`${NUMBER}\s*([<>=])${NUMBER}`, "y");
const DEFINED_TEST = /\s*\\([a-zA-Z@]+)/y;
const NEGATION = /\s*\\(?:not|NOT)(?![a-zA-Z])/y;

/** The value of a literal, of `\value{counter}`, or of a macro that holds a number. */
export function numberOf(reading: Reading, text: string): number | null {
  const counter = /^\s*\\value\s*\{([^{}]*)\}\s*$/.exec(text)?.[1];
  return counter === undefined
    ? readInteger(reading.title(text))
    : reading.counters.get(counter.trim());
}

/** The switch that `text` is, when it is nothing but a known macro. */
function switchOf(reading: Reading, text: string): Switch | null {
  const name = /^\\([a-zA-Z@]+)(?:\{\})?$/.exec(text.trim())?.[1];
  return name && reading.expander.macro(name) ? { name, value: reading.title(text) } : null;
}

/** Opens the condition that `command` starts, and answers where its test ends. */
export function openCondition(
  reading: Reading,
  code: string,
  { name, to }: ControlSequence,
): number {
  const { conditions } = reading;
  const pattern =
    name === "ifcase"
      ? CASE_TEST
      : name === "ifnum"
        ? NUMBER_TEST
        : name === "ifdefined" && DEFINED_TEST;
  const test = pattern && conditions.active && matchAt(pattern, code, to);
  if (!test) {
    conditions.openIf(name !== "iffalse");
    return to;
  }
  const [whole, first, relation, second] = test;
  if (name === "ifdefined") conditions.openIf(reading.expander.macro(first) !== undefined);
  else if (name === "ifcase")
    conditions.openCase(numberOf(reading, first) ?? 0, switchOf(reading, first));
  else {
    const left = numberOf(reading, first);
    const right = numberOf(reading, second);
    if (left === null || right === null) conditions.openIf(true);
    else conditions.openIf(compareNumbers(left, relation, right), switchOf(reading, first));
  }
  return to + whole.length;
}

/** The truth of an `\ifthenelse` test. One that cannot be read counts as true. */
export function decideTest(
  reading: Reading,
  test: string,
): { truth: boolean; subject: Switch | null } {
  let position = 0;
  let negated = false;
  for (; matchAt(NEGATION, test, position); negated = !negated) position = NEGATION.lastIndex;
  const scanner = new Scanner(test, { code: test });
  const head = scanner.nextControlSequence(position);
  const command = head && scanner.command(head, head.name === "equal" ? "tt" : "t");
  const [left, right] = command?.args.map((argument) => argument.code) ?? [];
  if (command?.name === "equal") {
    const equal = reading.title(left) === reading.title(right);
    return {
      truth: equal !== negated,
      subject: switchOf(reading, left) ?? switchOf(reading, right),
    };
  }
  if (command?.name !== "isundefined") return { truth: true, subject: null };
  const undefinedMacro = reading.expander.macro(left.trim().slice(1)) === undefined;
  return { truth: undefinedMacro !== negated, subject: null };
}
