/** What the rich modes do after the slash menu has put a block in: a new diagram gets a file of its
 * own, a new table takes the focus in its first cell, a listing in its language menu, a figure,
 * selected, in the field for its image's file, and in Visual mode a formula opens in the equation
 * editor. */
import { Transaction } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { Block } from "@/latex/blocks/block";
import { folderOf } from "@/latex/scan/paths";
import type { Range } from "@/latex/scan/ranges";
import type { SlashEntry } from "@/latex/slash/entries";
import { editorHost, fileSetup } from "../context";
import { slashHost } from "../slash/slash-menu";
import { createMermaid } from "./mermaid/diagram-files";
import { editMath } from "./painters/math";
import { focusGridAt } from "./painters/table";
import { findDrawn, selectBlock, widgetAt } from "./runtime";

const PLACEHOLDER = "diagrams/diagram.pdf";

function focusFirstCell(view: EditorView, from: number, to: number): void {
  const at = view.state.sliceDoc(from, to).indexOf("\\begin{tabular}");
  if (at < 0) return;
  // The grid stands for the tabular's lines, and is drawn on the next frame.
  const grid = view.state.doc.lineAt(from + at).from;
  requestAnimationFrame(() => focusGridAt(view, grid, { row: 0, column: 0 }));
}

/**
 * Focuses a control of the widget drawn for the new block of `family`, which is drawn on the next
 * frame. A figure is selected first, so that Escape from the control leaves it selected.
 */
function focusControl(view: EditorView, range: Range, family: string, control: string): void {
  const inserted = (block: Block) =>
    block.family === family && range.from <= block.from && block.to <= range.to;
  requestAnimationFrame(() => {
    const block = findDrawn(view.state, inserted);
    if (!block) return;
    if (family === "figure") selectBlock(view, block);
    widgetAt(view, block)?.querySelector<HTMLElement>(control)?.focus();
  });
}

async function giveDiagramFile(view: EditorView, from: number, to: number): Promise<void> {
  const project = view.state.facet(editorHost)?.session.project;
  if (!project?.root) return;
  const created = await createMermaid(project.dir, folderOf(project.root), PLACEHOLDER);
  if (!created || created === PLACEHOLDER) return;
  // The text may have changed meanwhile: the placeholder nearest to where the block went in.
  const text = view.state.doc.toString();
  const wanted = `{${PLACEHOLDER}}`;
  const before = text.lastIndexOf(wanted, to);
  const after = text.indexOf(wanted, from);
  const candidates = [before, after].filter((at) => at >= 0);
  if (candidates.length === 0) return;
  const at = candidates.reduce((a, b) => (Math.abs(a - from) <= Math.abs(b - from) ? a : b));
  view.dispatch({
    changes: { from: at + 1, to: at + 1 + PLACEHOLDER.length, insert: created },
    annotations: Transaction.addToHistory.of(false),
  });
}

/**
 * A first field that lies in a caption, which the new block's head shows as a field of its own,
 * is that field: the cursor can't stand in the hidden line.
 */
function focusCaption(view: EditorView, range: Range): void {
  // Where the snippet put its first field, before the cursor rules take it out of hidden lines.
  const at = view.state.selection.main.head;
  requestAnimationFrame(() => {
    const holds = (block: Block) =>
      block.caption !== null && block.caption.from <= at && at <= block.caption.to;
    const block = findDrawn(view.state, (it) => range.from <= it.from && holds(it));
    if (block) widgetAt(view, block)?.querySelector<HTMLElement>(".cm-block-caption")?.focus();
  });
}

/**
 * Visual mode draws an equation whole and edits it in the equation editor (as a press on it does):
 * its first field lies in the hidden source, where what is typed would not go in at the cursor.
 */
function editFormula(view: EditorView, range: Range): void {
  const at = view.state.selection.main.head;
  requestAnimationFrame(() => {
    const holds = (block: Block) =>
      block.base === "equation" &&
      range.from <= block.from &&
      block.bodyFrom <= at &&
      at <= block.bodyTo;
    const block = findDrawn(view.state, holds);
    if (block) editMath(view, block);
  });
}

function inserted(view: EditorView, entry: SlashEntry, from: number, to: number): void {
  if (view.state.facet(fileSetup).mode === "visual") editFormula(view, { from, to });
  if (entry.focus === "body") focusCaption(view, { from, to });
  if (entry.focus === "table") focusFirstCell(view, from, to);
  else if (entry.focus === "mermaid") void giveDiagramFile(view, from, to);
  else if (entry.focus === "code") focusControl(view, { from, to }, "code", ".cm-code-language");
  else if (entry.focus === "figure") {
    focusControl(view, { from, to }, "figure", ".cm-block-figure-file");
  }
}

export const slashInserts = slashHost.of({ inserted });
