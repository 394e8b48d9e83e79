import type { EditorState, TransactionSpec } from "@codemirror/state";
import type { Range } from "@/latex/scan/ranges";
import { formulaSource, type Formula } from "@/latex/syntax/formulas";
import { replaceRange } from "../insertion";

/** The edit that makes `formula` read `latex` between its delimiters; null when it already does. */
export function rewriteFormula(
  state: EditorState,
  formula: Formula,
  latex: string,
): TransactionSpec | null {
  const { from, to, contentFrom, contentTo, display, environment } = formula;
  // Left empty, `$…$` would open a display.
  if (!latex && !display && !environment) return replaceRange(from, to, "");
  if (latex && latex === formula.latex.trim()) return null;
  const content = formulaSource(latex, display, state.sliceDoc(contentFrom, contentTo));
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
