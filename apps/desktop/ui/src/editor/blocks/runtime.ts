/** What widgets and keys do with the block they stand for. */
import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { Block } from "@/latex/blocks/block";
import type { Change } from "@/latex/scan/changes";
import { skipBlanks } from "@/latex/scan/characters";
import { rangeAt, type Range } from "@/latex/scan/ranges";
import { documentText } from "../source/syntax";
import { choose } from "./choices";
import { renderingOf } from "./field";

/** A pure edit of one block; the positions of its changes refer to `text`. */
export type BlockEdit = (text: string, block: Block) => Change | readonly Change[];

/** The innermost drawn block for which `test` holds. */
export function findDrawn(state: EditorState, test: (block: Block) => boolean): Block | null {
  const { blocks, drawn } = renderingOf(state);
  return blocks.findLast((block, index) => test(block) && drawn[index]) ?? null;
}

/** The block that a widget's element, or an element inside it, stands for. */
export function blockFor(view: EditorView, element: HTMLElement): Block | null {
  if (!view.contentDOM.contains(element)) return null;
  const position = view.posAtDOM(element);
  return (
    findDrawn(view.state, (block) => block.from === position || block.footFrom === position) ??
    findDrawn(view.state, (block) => block.from <= position && position <= block.to)
  );
}

/** The element of the widget that stands in the place of `range`, while that is in view. */
export function widgetAt(view: EditorView, { from, to }: Range): HTMLElement | null {
  const widgets = view.contentDOM.querySelectorAll<HTMLElement>(":scope > .cm-block-widget");
  const isThere = (position: number) => from <= position && position <= to;
  return [...widgets].find((widget) => isThere(view.posAtDOM(widget))) ?? null;
}

export function applyEdit(view: EditorView, block: Block, edit: BlockEdit): void {
  if (view.state.readOnly) return;
  view.dispatch({ changes: edit(documentText(view.state), block), userEvent: "input.block" });
}

/** `applyEdit` for the block that `element` belongs to. */
export function editBlockOf(view: EditorView, element: HTMLElement, edit: BlockEdit): void {
  const block = blockFor(view, element);
  if (block) applyEdit(view, block, edit);
}

/** Shows the block as LaTeX until the user asks for the block again. */
export function showSource(view: EditorView, block: Block): void {
  const anchor = skipBlanks(documentText(view.state), block.bodyFrom);
  choose(view, block, "source", true, { selection: { anchor }, scrollIntoView: true });
  view.focus();
}

/** Where the writing in a block starts or ends. */
export function bodyPosition(state: EditorState, block: Block, atEnd: boolean): number {
  if (atEnd) return block.bodyTo;
  const { hidden } = renderingOf(state);
  const start = skipBlanks(documentText(state), block.bodyFrom);
  const range = rangeAt(hidden, start);
  return range?.kind === "marker" ? range.to : start;
}

/** Puts the cursor exactly there: the cursor rules of the blocks leave it alone. */
export function placeCursor(view: EditorView, anchor: number): void {
  view.dispatch({ selection: { anchor }, scrollIntoView: true, userEvent: "select.block" });
  view.focus();
}

export function enterBlock(view: EditorView, block: Block, atEnd = false): void {
  placeCursor(view, bodyPosition(view.state, block, atEnd));
}

export function selectBlock(view: EditorView, { from, to }: Range): void {
  view.dispatch({ selection: { anchor: from, head: to }, userEvent: "select.block" });
  view.focus();
}
