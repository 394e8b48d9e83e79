import type { EditorView } from "@codemirror/view";
import { classNames, element } from "@/kit/element";
import { drawMath } from "@/kit/math/draw-math";
import { isNumbered, type Block } from "@/latex/blocks/block";
import { countedRows, rowNumberedSource } from "@/latex/blocks/row-numbers";
import { countLines } from "@/latex/blocks/source-lines";
import type { Formula } from "@/latex/syntax/formulas";
import { openEquationEditor, type FormulaDrawing } from "../../equation/edit-equation";
import { mathAt } from "../../source/structure";
import { bodyOf, type Painter } from "../drawing";
import { marksIn } from "../line-marks";
import { previewMath } from "../field";
import { enterBlock, findDrawn, selectBlock, widgetAt } from "../runtime";
import { BlockWidget, placeholder } from "../widgets/widget";

interface Equation {
  latex: string;
  /** As printed, parentheses included; null for an unnumbered equation. */
  number: string | null;
  /** Its source shows below it. */
  editing: boolean;
  selected: boolean;
  /** A click opens the equation editor. */
  pressEdits: boolean;
  macros: Readonly<Record<string, string>>;
  lines: number;
}

class EquationPreview extends BlockWidget<Equation> {
  override get estimatedHeight(): number {
    return Math.max(44, 30 * this.data.lines);
  }

  protected get classes(): string {
    return classNames("cm-block-preview", {
      "cm-block-active": this.data.editing,
      "cm-block-selected": this.data.selected,
      "cm-block-preview-empty": this.data.latex === "",
    });
  }

  protected paint(root: HTMLElement): void {
    const { latex, number, pressEdits, macros } = this.data;
    root.setAttribute("role", "img");
    root.setAttribute("aria-label", latex || "Empty equation");
    const formula = element("div", "cm-block-formula");
    const invitation = pressEdits ? "Empty equation. Click to write it." : "Empty equation";
    if (latex) drawMath(formula, latex, { display: true, macros });
    else formula.append(placeholder(invitation));
    root.append(formula);
    if (number) root.append(element("span", "cm-block-number", number));
  }

  protected override press(view: EditorView, block: Block): void {
    if (this.data.pressEdits) editMath(view, block);
    else if (!this.data.editing) enterBlock(view, block);
  }
}

/** Selects the block and opens the equation editor on it. */
export function editMath(view: EditorView, block: Block): void {
  selectBlock(view, block);
  const formula = mathAt(view.state, block.bodyFrom);
  if (formula && !view.state.readOnly) void openEquationEditor(view, formula);
}

export const paintMath: Painter = (drawing, block) => {
  const { project, preview } = drawing;
  const body = bodyOf(block);
  const pressEdits = drawing.visualMode && block.base === "equation";
  const selected = drawing.covers(block);
  const editing = !pressEdits && drawing.touches(body) && !selected;
  // A label's number comes from the last build; the document as it stands numbers the rest.
  const counted = marksIn(drawing.state, block).find(({ mark }) => mark.kind === "equation");
  const first = counted?.mark.number || null;
  const number = (block.label && project.labels.get(block.label.text)) ?? first;
  const source = drawing.text.slice(block.bodyFrom, block.bodyTo);
  // `\nonumber` or a `\tag` of its own leaves the counter's number out.
  const numbersAlone = isNumbered(block.name) && countedRows(block.name, source) > 0;
  const previewed = preview?.from === block.from ? preview.latex : null;
  // Environments such as align number each row: the rows carry their numbers themselves.
  const rows =
    previewed === null && isNumbered(block.name)
      ? rowNumberedSource(block.name, source, (label) => project.labels.get(label), first)
      : null;
  const widget = new EquationPreview({
    latex: (rows ?? previewed ?? block.math ?? "").trim(),
    number: rows === null && numbersAlone ? `(${number ?? "?"})` : null,
    editing,
    selected,
    pressEdits,
    macros: project.macros,
    lines: countLines(drawing.text, body),
  });
  if (editing) {
    drawing.head(block, widget);
    drawing.styleLines(body, "cm-block-math-line");
    drawing.hideBlanks(body);
    drawing.foot(block);
  } else drawing.replace(block, widget, pressEdits ? "select" : "enter");
  return true;
};

function blockOf({ state }: EditorView, { from, to }: Formula): Block | null {
  return findDrawn(
    state,
    (block) => block.family === "math" && block.from <= from && to <= block.to,
  );
}

/** Lets the equation editor work on a math block where it is drawn. */
export const mathBlockDrawing: FormulaDrawing = {
  locate(view, formula) {
    const block = blockOf(view, formula);
    return (block && widgetAt(view, block)?.getBoundingClientRect()) ?? null;
  },
  preview(view, formula, latex) {
    const block = blockOf(view, formula);
    const preview = block && latex !== null ? { from: block.from, latex } : null;
    view.dispatch({ effects: previewMath.of(preview) });
  },
};
