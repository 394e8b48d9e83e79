import type { EditorState, TransactionSpec } from "@codemirror/state";
import { rowBreaks } from "@/latex/block-menu/math-forms";
import { stripComments } from "@/latex/scan/comments";
import type { Range } from "@/latex/scan/ranges";
import { FORMULA_ENVIRONMENTS, formulaSource, type Formula } from "@/latex/syntax/formulas";
import { unstarred } from "@/latex/syntax/nodes";
import { replaceRange } from "../insertion";

/**
 * The edit that makes `formula` read `latex` between its delimiters, with the cursor behind it.
 * A formula that already reads so only takes the cursor there: left on the formula selected
 * whole, the next key typed would take its place.
 */
export function rewriteFormula(
  state: EditorState,
  formula: Formula,
  latex: string,
): TransactionSpec {
  const { from, to, contentFrom, contentTo, display, environment } = formula;
  // Left empty, `$…$` would open a display.
  if (!latex && !display && !environment) return replaceRange(from, to, "");
  // A move of the writer's, which the rich modes settle where the cursor is seen.
  if (latex && latex === formula.latex.trim())
    return { selection: { anchor: to }, userEvent: "select" };
  const previous = state.sliceDoc(contentFrom, contentTo);
  const wrapper = environment && FORMULA_ENVIRONMENTS.get(unstarred(environment));
  const content = wrapper
    ? rowsSource(latex, wrapper, previous)
    : formulaSource(latex, display, previous);
  return {
    ...replaceRange(contentFrom, contentTo, content),
    selection: { anchor: contentFrom + content.length + to - contentTo },
  };
}

/** The edit that puts a new formula in place of `selection`. */
export function newFormula({ from, to }: Range, latex: string, display: boolean): TransactionSpec {
  const content = formulaSource(latex, display);
  return replaceRange(from, to, display ? `\\[${content}\\]` : `$${content}$`);
}

const NUMBERING = /\\label\s*\{[^{}]*\}|\\(?:nonumber|notag)(?![a-zA-Z])/g;

/** The commands about each row's number, row by row. */
function rowNumbering(body: string): string[][] {
  const code = stripComments(body);
  const cuts = [...rowBreaks(code), code.length];
  return cuts.map(
    (cut, index) => code.slice(index ? cuts[index - 1] : 0, cut).match(NUMBERING) ?? [],
  );
}

/**
 * The body of a formula of several rows, such as `align`, that reads `latex` (as the editor
 * shows it, inside `wrapper`). Each row keeps the label and the `\nonumber` that the row in its
 * place had, since TeX numbers every row of its own.
 */
function rowsSource(latex: string, wrapper: string, previous: string): string {
  const wrapped = new RegExp(`^\\\\begin\\{${wrapper}\\}([^]*)\\\\end\\{${wrapper}\\}$`);
  const typed = (wrapped.exec(latex.trim())?.[1] ?? latex).replace(/\n\s*\n/g, "\n").trim();
  const columns = /^\s*\{\d+\}/.exec(previous)?.[0].trim() ?? "";
  const kept = rowNumbering(previous);
  const cuts = [...rowBreaks(typed), typed.length];
  const rows = cuts.map((cut, index) => {
    const row = typed.slice(index ? cuts[index - 1] : 0, cut);
    const own = row.match(NUMBERING) ?? [];
    const isRetyped = (command: string) => own.some((it) => it.slice(0, 4) === command.slice(0, 4));
    const added = (kept[index] ?? []).filter((command) => !isRetyped(command));
    const end = row.length - (/\s*$/.exec(row)?.[0].length ?? 0);
    return added.length ? `${row.slice(0, end)} ${added.join(" ")}${row.slice(end)}` : row;
  });
  const body = rows.join("");
  return `${columns}\n  ${body}${/%[^\n]*$/.test(body) ? "\n" : ""}\n`;
}
