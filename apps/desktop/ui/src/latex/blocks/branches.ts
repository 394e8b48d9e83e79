// Which branch of a conditional block is in force, and how to show and to change that.

import { compareNumbers, readInteger } from "../scan/conditionals";
import { definesMacro, findDefinitions } from "../scan/definitions";
import type { Range } from "../scan/ranges";
import type { Block, Branch } from "./block";

/** Source lines that a widget replaces, or that are hidden when there is none. */
export interface Segment extends Range {
  widget: "head" | "label" | null;
  /** The index of the branch that a label names. */
  branch?: number;
}

export interface ConditionalLayout {
  segments: Segment[];
  hidden: Range[];
  shown: Range[];
}

const SETTABLE_DEFINITION = /^(?:(?:re)?newcommand|[gex]?def)$/;

/** A value that is no integer matches no case, and fails every comparison. */
function caseFor({ name, args: [, relation, compared] }: Block, value: string): Branch["case"] {
  if (name === "ifthenelse") return value.trim() === compared.trim() ? 0 : "else";
  const number = readInteger(value);
  if (name === "ifcase") return number ?? "else";
  return number !== null && compareNumbers(number, relation, Number(compared)) ? 0 : "else";
}

/**
 * The index of the branch that TeX takes, given the expanded value of a macro by its name: -1 when
 * it takes none, null when the value is unknown.
 */
export function conditionalBranch(
  block: Block,
  valueOf: (macro: string) => string | null | undefined,
): number | null {
  const value = valueOf(block.args[0]);
  if (typeof value !== "string") return null;
  const wanted = caseFor(block, value);
  const index = block.branches.findIndex((branch) => branch.case === wanted);
  return index < 0 ? block.branches.findIndex((branch) => branch.case === "else") : index;
}

export function branchLabel({ name, args }: Block, branch: Branch): string {
  if (name !== "ifcase") return branch.case === "else" ? "Otherwise" : args.join(" ");
  return branch.case === "else" ? "Any other value" : `${args[0]} = ${branch.case}`;
}

/** The value to give the macro so that TeX takes `branch`; null when no one value stands out. */
export function branchValue({ name, args, branches }: Block, branch: Branch): string | null {
  const otherwise = branch.case === "else";
  if (name === "ifcase") return String(otherwise ? branches.length - 1 : branch.case);
  const [, relation, compared] = args;
  if (name === "ifthenelse") return otherwise ? null : compared;
  if (relation === "=") return String(Number(compared) + Number(otherwise));
  const step = relation === "<" ? -1 : 1;
  return String(Number(compared) + (otherwise ? 0 : step));
}

/** What to replace or hide so that the branch at index `active` shows, or all of them. */
export function conditionalSegments(
  block: Block,
  active: number | null,
  showAll: boolean,
): ConditionalLayout {
  const segments: Segment[] = [{ from: block.from, to: block.headTo, widget: "head" }];
  const layout: ConditionalLayout = { segments, hidden: [], shown: [] };
  const hide = ({ from, to }: Range) => {
    const previous = segments[segments.length - 1];
    if (from === previous.to + 1) previous.to = to;
    else segments.push({ from, to, widget: null });
  };
  block.branches.forEach((branch, index) => {
    const keyword = { from: branch.keyword, to: branch.keywordTo };
    if (index > 0 && keyword.from < block.footFrom) {
      if (showAll) segments.push({ ...keyword, widget: "label", branch: index });
      else hide(keyword);
    }
    if (branch.from < 0) return;
    const lines = { from: branch.from, to: branch.to };
    const shown = !branch.blank && (showAll || index === active);
    (shown ? layout.shown : layout.hidden).push(lines);
    if (!shown) hide(lines);
  });
  hide({ from: block.footFrom, to: block.to });
  return layout;
}

/** The body of the first definition of `name` that has no parameters, and where it starts. */
export function findDefinitionBody(
  text: string,
  name: string,
): { body: string; offset: number } | null {
  if (!/^[a-zA-Z@]+$/.test(name)) return null;
  const site = findDefinitions(text, { nested: true }).find(
    (found) =>
      found.name === name &&
      found.arity === 0 &&
      definesMacro(found) &&
      SETTABLE_DEFINITION.test(found.command),
  );
  return site ? { body: site.bodies[0].text, offset: site.bodies[0].contentFrom } : null;
}
