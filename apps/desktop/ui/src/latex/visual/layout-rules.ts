import { matchAt, nameSet, skipBlanks } from "../scan/characters";
import { lengthPoints } from "../scan/lengths";
import { lineStart } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { HIDDEN_COMMANDS } from "./group-counts";
import type { Rule, Walker } from "./walker";

const POINTS_PER_EM = 12;
const EMPTY_LINE_EM = 1.2;
const WIDEST_SPACE_EM = 4;
const SKIP_POINTS = new Map(Object.entries({ smallskip: 3, medskip: 6, bigskip: 12 }));
const BARE_LENGTH =
  /[ \t]*(?:=[ \t]*)?((?:[+-]?[\d.,]{1,12} ?(?:[a-z]{2}|\\[a-zA-Z]+)|\\[a-zA-Z]+skip))(?: *(?:plus|minus) *-?[\d.]+ ?(?:fil+|[a-z]{2}))*/y;

const UNIT = String.raw`(?:true ?)?(?:em|ex|pt|mm|cm|in|bp|pc|sp|mu|dd|cc|\\[a-zA-Z@]+)`;
const NUMBER = String.raw`[+-]?(?:\d+\.?\d*|\.\d+)`;
const GLUE = String.raw`(?: *(?:plus|minus) *${NUMBER} ?(?:fil+|${UNIT}))*`;
/**
 * What a register's assignment writes after its name: `=` and a value, or a length with its
 * unit; without `=`, a bare number may be the text.
 */
const ASSIGNED = new RegExp(
  String.raw`[ \t]*(?:=[ \t]*(?:${NUMBER} ?(?:${UNIT}(?![a-zA-Z]))?|\\[a-zA-Z@]+)|${NUMBER} ?${UNIT}(?![a-zA-Z]))${GLUE}`,
  "y",
);

/** Where the value that `=` or a length gives the register whose name ends at `position` ends. */
export function assignedEnd(text: string, position: number): number {
  return position + (matchAt(ASSIGNED, text, position)?.[0].length ?? 0);
}

/** The registers among the hidden commands, which a value may follow. */
const REGISTERS = nameSet("baselineskip parskip parindent");

function toHundredths(value: number): number {
  return Math.round(value * 100) / 100;
}

/** Vertical space is drawn at half its size, and never so large that it hides the text. */
function verticalEm(points: number): number {
  return toHundredths(Math.min(Math.max(points / POINTS_PER_EM / 2, 0.3), 3));
}

function horizontalEm(points: number | null): number {
  return toHundredths((points ?? 0) / POINTS_PER_EM);
}

/** The length after a command: in braces, or bare as TeX's own commands take it. */
function lengthAfter(walker: Walker, position: number): { points: number | null; to: number } {
  const start = walker.afterStar(position);
  const group = walker.near.group(start);
  if (group) return { points: lengthPoints(group.code), to: group.to };
  const bare = matchAt(BARE_LENGTH, walker.text, start);
  return { points: bare && lengthPoints(bare[1]), to: start + (bare?.[0].length ?? 0) };
}

function sized(
  walker: Walker,
  range: Range,
  effect: "hspace" | "rule" | "space",
  size: number,
): number {
  return size > 0 ? walker.layout(range, effect, size) : walker.layout(range, "hide");
}

const lineBreak: Rule = (walker, { name, from, to }) => {
  const { text } = walker;
  const option = name === "newline" ? undefined : walker.attached(walker.afterStar(to), 1, 0).at(0);
  const range = { from, to: option?.to ?? walker.afterStar(to) };
  const points = name === "\\" && option ? lengthPoints(option.code) : null;
  const extra = points !== null && points > 0 ? verticalEm(points) : 0;
  if (/[^\n%]/.test(text.charAt(skipBlanks(text, range.to))))
    return walker.layout(range, "break", extra);
  const alone = /^(?:\s|\\\\)*$/.test(text.slice(lineStart(text, from), from));
  return sized(walker, range, "space", toHundredths(extra + (alone ? EMPTY_LINE_EM : 0)));
};

const verticalSpace: Rule = (walker, { name, from, to }) => {
  const fixed = SKIP_POINTS.get(name);
  const length = fixed ? { points: fixed, to } : lengthAfter(walker, to);
  return walker.layout(
    { from, to: length.to },
    "space",
    verticalEm(length.points ?? POINTS_PER_EM),
  );
};

const horizontalSpace: Rule = (walker, { from, to }) => {
  const length = lengthAfter(walker, to);
  return sized(
    walker,
    { from, to: length.to },
    "hspace",
    Math.min(horizontalEm(length.points), WIDEST_SPACE_EM),
  );
};

const rule: Rule = (walker, start) => {
  const command = walker.near.command(start, "omm");
  return (
    command && sized(walker, command, "rule", horizontalEm(lengthPoints(command.args[0].code)))
  );
};

const pageBreak: Rule = (walker, { from, to }) =>
  walker.layout({ from, to: walker.attachedEnd(to, 1, 0) }, "page", 0, "Page break");

const hidden: Rule = (walker, start) => {
  const groups = HIDDEN_COMMANDS.get(start.name);
  if (groups === undefined) return null;
  const { from } = start;
  if (REGISTERS.has(start.name)) return walker.hide(from, assignedEnd(walker.text, start.to));
  const complete = walker.near.command(start, groups > 0 ? `oo${"t".repeat(groups)}` : "");
  if (complete?.args.every(({ from }) => /[{\\]/.test(walker.text[from])))
    return walker.hide(from, complete.to);
  const to = walker.attachedEnd(start.to, 2, groups);
  return walker.add({ kind: "layout", from, to, effect: "hide", size: 0, label: null });
};

function forEach(names: string, rule: Rule): [string, Rule][] {
  return [...nameSet(names)].map((name) => [name, rule]);
}

const RULES = new Map([
  ...forEach("hfill hfil hfilll hss dotfill", (walker, command) => walker.layout(command, "hfill")),
  ...forEach("vfill vfil vss", (walker, command) => walker.layout(command, "fill", 2)),
  ...forEach("\\ newline linebreak", lineBreak),
  ...forEach("vspace vskip addvspace smallskip medskip bigskip", verticalSpace),
  ...forEach("hspace hskip", horizontalSpace),
  ...forEach("newpage clearpage cleardoublepage pagebreak", pageBreak),
  ...forEach("rule", rule),
]);

/** The commands that `layoutCommand` may draw. */
export const LAYOUT_COMMANDS: ReadonlySet<string> = new Set([
  ...RULES.keys(),
  ...HIDDEN_COMMANDS.keys(),
]);

export const layoutCommand: Rule = (walker, command, scope) =>
  (RULES.get(command.name) ?? hidden)(walker, command, scope);
