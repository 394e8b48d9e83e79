/**
 * Visual mode's ways into the equation editor: a second "$" typed in the text, Enter on a formula
 * that is selected whole, and a press on a formula.
 */
import { Prec, type Extension } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { isEscaped } from "@/latex/scan/characters";
import { openEquationEditor } from "../equation/edit-equation";
import { positionContext } from "../source/context";
import { mathAt } from "../source/structure";
import { itemsOf } from "./visual-items";

/** Opens the equation editor on the formula that holds `position`. */
export function editFormulaAt(view: EditorView, position: number): void {
  const formula = mathAt(view.state, position);
  if (formula && !view.state.readOnly) void openEquationEditor(view, formula);
}

/** Whether typing "$" at `at` makes "$$" out of a lone dollar in the text. */
function secondDollar(view: EditorView, at: number): boolean {
  const { state } = view;
  const line = state.doc.lineAt(at);
  const before = line.text.slice(0, at - line.from);
  if (!before.endsWith("$") || before.endsWith("$$") || isEscaped(before, before.length - 1))
    return false;
  return state.sliceDoc(at, at + 1) !== "$" && positionContext(state, at - 1) === "text";
}

const dollarInput = EditorView.inputHandler.of((view, from, to, text) => {
  const { state } = view;
  if (text !== "$" || from !== to || view.composing || state.readOnly) return false;
  if (state.selection.ranges.length > 1 || !secondDollar(view, from)) return false;
  view.dispatch({
    changes: { from: from - 1, to: from },
    selection: { anchor: from - 1 },
    userEvent: "delete.dollar",
  });
  void openEquationEditor(view, null);
  return true;
});

function editSelectedFormula(view: EditorView): boolean {
  const { main } = view.state.selection;
  if (view.state.selection.ranges.length > 1 || main.empty) return false;
  const item = itemsOf(view.state).find(
    (candidate) => candidate.from === main.from && candidate.to === main.to,
  );
  if (item?.kind !== "math") return false;
  editFormulaAt(view, item.contentFrom);
  return true;
}

export function mathInput(): Extension {
  return [dollarInput, Prec.high(keymap.of([{ key: "Enter", run: editSelectedFormula }]))];
}
