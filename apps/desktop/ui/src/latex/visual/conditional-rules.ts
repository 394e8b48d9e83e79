import { lengthAt, matchAt, nameSet } from "../scan/characters";
import { chosenBranch, evaluateTest, readInteger } from "../scan/conditionals";
import { expandMacros } from "../scan/expansion";
import { dateRegister } from "./language";
import type { Rule, Walker } from "./walker";

const HIDDEN_WORDS = nameSet("fi ifnum ifx ifdefined iftrue iffalse");
const CASE_VALUE = /[ \t]*(\\value\{[^{}]*\}|\\[a-zA-Z@]+|-?\d+)/y;

/** Hides a stretch that the walk has yet to reach. */
function hideAhead(walker: Walker, from: number, to: number): void {
  walker.skip(from, walker.hide(from, to));
}

/** The number that `written` gives `\ifcase`: TeX's date registers hold today's date. */
function caseValue(walker: Walker, written: string): number | null {
  const name = written.slice(1);
  const register = walker.defines(name) ? null : dateRegister(name, new Date());
  return register ?? readInteger(expandMacros(written, walker.definitions));
}

const ifCase: Rule = (walker, { from, to }) => {
  const condition = walker.conditions().get(from);
  // A half-typed text has many an `\ifcase` without its `\fi`: the value of one matters little.
  if (!condition) return walker.hide(from, to + lengthAt(CASE_VALUE, walker.text, to));
  const written = matchAt(CASE_VALUE, walker.text, to);
  const headEnd = to + (written?.[0].length ?? 0);
  const value = written && caseValue(walker, written[1]);
  if (typeof value !== "number") return walker.hide(from, headEnd);
  const branch = chosenBranch(condition, headEnd, value);
  if (!branch) return walker.hide(from, condition.fi.to);
  hideAhead(walker, branch.to, condition.fi.to);
  return walker.hide(from, branch.from);
};

const ifThenElse: Rule = (walker, start) => {
  const command = walker.far.command(start, "mmm");
  if (!command) return walker.hide(start.from, start.to);
  const [test, whenTrue, whenFalse] = command.args;
  const truth = evaluateTest(test.code, walker.definitions);
  const first = truth === false ? whenFalse : whenTrue;
  const last = truth === true ? whenTrue : whenFalse;
  if (truth === null) {
    walker.layout({ from: whenTrue.contentTo, to: whenFalse.contentFrom }, "separator", 0, "else");
    walker.skip(whenTrue.to, walker.enter(whenFalse));
  }
  walker.hide(start.from, first.contentFrom);
  // The blank after the last brace parts two words, so it stays.
  walker.add({
    kind: "layout",
    from: last.contentTo,
    to: command.to,
    effect: "hide",
    size: 0,
    label: null,
  });
  if (last.to < command.to) walker.skip(last.to, command.to);
  return walker.enter(first);
};

/** The commands that `conditional` may draw. */
export const CONDITIONAL_COMMANDS: ReadonlySet<string> = new Set([
  ...["ifcase", "ifthenelse", "or", "else"],
  ...HIDDEN_WORDS,
]);

export const conditional: Rule = (walker, command, scope) => {
  const { name, from, to } = command;
  if (name === "ifcase") return ifCase(walker, command, scope);
  if (name === "ifthenelse") return ifThenElse(walker, command, scope);
  if (name === "or" || name === "else") return walker.layout(command, "separator", 0, name);
  return HIDDEN_WORDS.has(name) ? walker.hide(from, to) : null;
};
