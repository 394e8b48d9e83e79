import { Facet, type EditorState } from "@codemirror/state";
import type { Command, EditorView, Rect } from "@codemirror/view";
import { mount, unmount } from "svelte";
import { modals } from "@/kit/modals.svelte";
import { notices } from "@/kit/notices.svelte";
import { singleChange } from "@/latex/scan/changes";
import type { Range } from "@/latex/scan/ranges";
import type { Formula } from "@/latex/syntax/formulas";
import { inTableCell, projectData } from "../context";
import { mathAt } from "../source/structure";
import { documentText } from "../source/syntax";
import { boundCell, type CellHandle } from "../tables/cell-binding";
import type { EquationRequest } from "./equation.svelte";
import { newFormula, rewriteFormula } from "./write-back";

/** How a mode that typesets formulas in the text lets the equation editor work on them in place. */
export interface FormulaDrawing {
  /** Where the formula is drawn on the screen; null while it shows as source. */
  locate(view: EditorView, formula: Formula): Rect | null;
  /** Draws `latex` in place of the formula. Null brings the formula back. */
  preview(view: EditorView, formula: Formula, latex: string | null): void;
}

export const formulaDrawing = Facet.define<FormulaDrawing>();

/** Hands over the text in place of an edit that would land on something else than was opened. */
function reportLostPlace(latex: string): void {
  notices.show("The file changed while the equation was open, so it wasn't written.", {
    detail: latex,
  });
}

/** How far `range` has moved since `before`, as after a reload from disk; null if it was touched. */
function shiftOf(range: Range, before: EditorState, now: EditorState): number | null {
  const change = singleChange(documentText(before), documentText(now));
  if (!change || change.from >= range.to) return 0;
  return change.to <= range.from ? now.doc.length - before.doc.length : null;
}

function insertionRequest(view: EditorView): EquationRequest {
  const opened = view.state;
  const { from, to } = opened.selection.main;
  return {
    latex: opened.sliceDoc(from, to),
    display: false,
    canChooseDisplay: !opened.facet(inTableCell)(opened),
    editing: false,
    anchor: view.coordsAtPos(from),
    onApply(latex, display) {
      const shift = shiftOf({ from, to }, opened, view.state);
      if (shift === null) return reportLostPlace(latex);
      view.dispatch(newFormula({ from: from + shift, to: to + shift }, latex, display));
    },
  };
}

function editingRequest(view: EditorView, formula: Formula): EquationRequest {
  const opened = view.state;
  const drawing = opened.facet(formulaDrawing).find((it) => it.locate(view, formula));
  return {
    latex: formula.latex,
    display: formula.display,
    canChooseDisplay: false,
    editing: true,
    anchor: drawing?.locate(view, formula) ?? view.coordsAtPos(formula.to, -1),
    locate: drawing && (() => drawing.locate(view, formula)),
    onPreview: drawing && ((latex) => drawing.preview(view, formula, latex)),
    onApply(latex) {
      const shift = shiftOf(formula, opened, view.state);
      const current = shift === null ? null : mathAt(view.state, formula.contentFrom + shift);
      if (!current) return reportLostPlace(latex);
      view.dispatch(rewriteFormula(view.state, current, latex));
    },
  };
}

/**
 * A new formula in the table cell being edited, which takes in-line math only. It goes in once the
 * dialog has closed and handed the focus back.
 */
function cellRequest(cell: CellHandle): { request: EquationRequest; finish(): void } {
  const { from, to } = cell.selection();
  let formula: string | null = null;
  const request: EquationRequest = {
    latex: cell.content().slice(from, to),
    display: false,
    canChooseDisplay: false,
    editing: false,
    anchor: null,
    onApply: (latex) => (formula = `$${latex}$`),
  };
  const finish = () => {
    if (!cell.alive()) {
      if (formula !== null) reportLostPlace(formula);
      return;
    }
    if (formula === null) cell.focus();
    else cell.replace(from, to, formula, formula.length);
  };
  return { request, finish };
}

/** Opens the equation editor on `formula`, or without one for a new formula at the selection. */
export async function openEquationEditor(view: EditorView, formula: Formula | null): Promise<void> {
  const bound = formula ? null : boundCell(view);
  const cell = bound && cellRequest(bound);
  const request = formula
    ? editingRequest(view, formula)
    : (cell?.request ?? insertionRequest(view));
  const leave = modals.enter();
  try {
    const { default: EquationDialog } = await import("./EquationDialog.svelte");
    await new Promise<void>((resolve) => {
      const onClose = () => resolve(unmount(dialog));
      const { macros } = view.state.facet(projectData);
      const props = { request, macros, onClose };
      const dialog = mount(EquationDialog, { target: document.body, props });
    });
  } finally {
    leave();
  }
  if (cell) cell.finish();
  else view.focus();
}

/** Edits the formula at the cursor, or inserts one. */
export const editEquation: Command = (view) => {
  void openEquationEditor(view, mathAt(view.state, view.state.selection.main.head));
  return true;
};
