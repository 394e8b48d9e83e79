import { commentStart, stripComments } from "../scan/comments";
import type { Range } from "../scan/ranges";
import { contentOf, environmentName, unstarred, type NodeView, type SourceText } from "./nodes";

/** The formula environments, each with the one that stands for it inside a typeset formula. */
export const FORMULA_ENVIRONMENTS: ReadonlyMap<string, string | null> = new Map(
  Object.entries({
    equation: null,
    displaymath: null,
    math: null,
    align: "aligned",
    flalign: "aligned",
    alignat: "aligned",
    eqnarray: "aligned",
    gather: "gathered",
    multline: "gathered",
  }),
);

export function isFormulaEnvironment(name: string): boolean {
  return FORMULA_ENVIRONMENTS.has(unstarred(name));
}

/** A command about a formula's number, or a row end (captured), which could be mistaken for one. */
const NUMBERING = /(\\\\)|\\label\s*\{[^{}]*\}|\\(?:nonumber|notag)(?![a-zA-Z])/g;

function numberingCommands(latex: string): string[] {
  return [...latex.matchAll(NUMBERING)].flatMap(([command, rowEnd]) => (rowEnd ? [] : command));
}

/** The formula without `\label`, `\nonumber` and `\notag`, trimmed. */
export function stripLabels(latex: string): string {
  return latex.replace(NUMBERING, "$1").trim();
}

/** The argument of the formula's first `\label`. */
export function firstLabel(latex: string): string | null {
  return /\\label\s*\{([^{}]*)\}/.exec(latex)?.[1].trim() ?? null;
}

function lineBreakAfterComment(latex: string): string {
  return commentStart(latex, latex.lastIndexOf("\n") + 1) < 0 ? "" : "\n";
}

/** What the typesetter is given for the content of a formula environment; empty when it is empty. */
export function typesetSource(environment: string, content: string): string {
  const name = unstarred(environment);
  const latex = stripLabels(name === "alignat" ? content.replace(/^\s*\{\d+\}/, "") : content);
  const wrapper = FORMULA_ENVIRONMENTS.get(name);
  return wrapper && latex
    ? `\\begin{${wrapper}}${latex}${lineBreakAfterComment(latex)}\\end{${wrapper}}`
    : latex;
}

export interface Formula extends Range {
  contentFrom: number;
  contentTo: number;
  /** Ready for the typesetter; empty for an empty formula. */
  latex: string;
  label: string | null;
  display: boolean;
  /** Null for a formula between delimiters. */
  environment: string | null;
}

/** The formula that `node` is; null for an unclosed one and for any other node. */
export function readFormula(source: SourceText, node: NodeView): Formula | null {
  const environment = node.name === "Environment" ? environmentName(source, node) : null;
  const delimited = node.name === "InlineMath" || node.name === "DisplayMath";
  if (environment === null ? !delimited : !isFormulaEnvironment(environment)) return null;
  const content = contentOf(node);
  if (!content.closed) return null;
  const written = source.sliceString(content.from, content.to);
  return {
    from: node.from,
    to: node.to,
    contentFrom: content.from,
    contentTo: content.to,
    latex: typesetSource(environment ?? "", written),
    label: firstLabel(written),
    display: node.name !== "InlineMath",
    environment,
  };
}

/** The label that numbers the formula: a starred environment has no number. */
export function numberLabel({ environment, label }: Formula): string | null {
  return environment?.endsWith("*") ? null : label;
}

/**
 * The content to write between the delimiters of a formula so that it reads `latex`. What the
 * `previous` content said about its number is kept, and blank lines, which TeX refuses, are not.
 */
export function formulaSource(latex: string, display: boolean, previous = ""): string {
  const typed = latex.replace(/\n\s*\n/g, "\n");
  // A label that is typed takes the place of the old one: an equation can have only one.
  const isRetyped = (command: string) => typed.includes(command.replace(/\s*\{.*/s, ""));
  const kept = numberingCommands(stripComments(previous)).filter((it) => !isRetyped(it));
  const ended = typed + lineBreakAfterComment(typed);
  if (!display) return ended + kept.join("");
  const line = [ended, ...kept].join(" ").trim();
  return line ? `\n  ${line}\n` : "\n";
}
