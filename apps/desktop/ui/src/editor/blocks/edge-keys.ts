/**
 * Backspace and Delete beside a drawn block, and Enter, Tab and typing on one. Joining a line
 * onto a block's hidden markup would write into it, so these keys go into the block instead.
 */
import { EditorView } from "@codemirror/view";
import type { EditorState, Line } from "@codemirror/state";
import type { Block } from "@/latex/blocks/block";
import { rangeAt } from "@/latex/scan/ranges";
import { documentText } from "../source/syntax";
import { renderingOf } from "./field";
import { showsHeader } from "./header/visibility";
import type { HiddenRange } from "./rendering";
import { includeOf, openInclude } from "./painters/include";
import { editMath } from "./painters/math";
import { focusGridAt } from "./painters/table";
import { bodyPosition, enterBlock, findDrawn, selectBlock } from "./runtime";
import { enterRing } from "./widgets/ring";

/** The scaffolds that stand for the document's frame, which no key takes hold of. */
const FRAME = new Set(["begin-document", "end-document", "label"]);

/** A frame scaffold, or the title that the page header shows in its place. */
function isFrame(state: EditorState, block: Block): boolean {
  if (block.scaffold === "title" && showsHeader(state)) return true;
  return block.scaffold !== null && FRAME.has(block.scaffold);
}

/** The range that a block hides from its first line on: how the cursor arrives there. */
function arrivalOf(state: EditorState, block: Block): HiddenRange | null {
  const { hidden, blocks } = renderingOf(state);
  const index = blocks.indexOf(block);
  return hidden.find((range) => range.block === index && range.from === block.from) ?? null;
}

/** A figure, a scaffold, a card or a folded comment: what the cursor can only select. */
function isSelectedWhole(state: EditorState, block: Block): boolean {
  if (block.simple || block.family === "scaffold") return true;
  const range = arrivalOf(state, block);
  return (
    range !== null && range.to >= block.to && (range.kind === "select" || range.kind === "edge")
  );
}

function plainCursor(state: EditorState): number | null {
  const { main } = state.selection;
  if (state.readOnly || state.selection.ranges.length > 1 || !main.empty) return null;
  return main.head;
}

/** The empty line at `position`, with one of the line breaks around it. */
function emptyLineAt(state: EditorState, position: number): { from: number; to: number } | null {
  const line = state.doc.lineAt(position);
  if (line.length > 0) return null;
  if (line.to < state.doc.length) return { from: line.from, to: line.to + 1 };
  return line.from > 0 ? { from: line.from - 1, to: line.to } : null;
}

function deleteLine(view: EditorView, line: { from: number; to: number }, cursor: number): void {
  view.dispatch({
    changes: line,
    selection: { anchor: cursor },
    scrollIntoView: true,
    userEvent: "delete.block",
  });
}

/** Takes the cursor into `block` from beside it: selects it, or puts the cursor in its body. */
function arriveIn(view: EditorView, block: Block, atEnd: boolean): void {
  if (isSelectedWhole(view.state, block)) selectBlock(view, block);
  else enterBlock(view, block, atEnd);
}

/** A block whose head stands before its body, so that the body's start follows hidden markup. */
function hasHead(block: Block): boolean {
  return block.bodyFrom > block.from && block.family !== "list";
}

export function backspace(view: EditorView): boolean {
  const { state } = view;
  const position = plainCursor(state);
  if (position === null) return false;
  const text = documentText(state);
  const opened = findDrawn(
    state,
    (block) => hasHead(block) && bodyPosition(state, block, false) === position,
  );
  if (opened && !isFrame(state, opened)) {
    if (text.slice(opened.bodyFrom, opened.bodyTo).trim() !== "") return true;
    const line = state.doc.lineAt(opened.from);
    const indent = /^[ \t]*/.exec(line.text)?.[0] ?? "";
    view.dispatch({
      changes: { from: opened.from, to: opened.to, insert: indent },
      selection: { anchor: opened.from + indent.length },
      scrollIntoView: true,
      userEvent: "delete.block",
    });
    return true;
  }
  const line = state.doc.lineAt(position);
  if (position !== line.from) return false;
  const before = findDrawn(state, (block) => block.to + 1 === position);
  if (!before || isFrame(state, before) || isSeparate(state, before)) return false;
  const empty = emptyLineAt(state, position);
  if (empty) {
    deleteLine(view, empty, Math.min(empty.from, position));
    if (before.family === "scaffold") return true;
  }
  arriveIn(view, before, true);
  return true;
}

export function deleteForward(view: EditorView): boolean {
  const { state } = view;
  const position = plainCursor(state);
  if (position === null) return false;
  const closing = findDrawn(
    state,
    (block) => block.bodyTo === position && block.bodyTo < block.to && !block.simple,
  );
  if (closing && !isFrame(state, closing) && closing.family !== "scaffold") return true;
  const line = state.doc.lineAt(position);
  if (position !== line.to) return false;
  const after = findDrawn(state, (block) => block.from === position + 1);
  if (!after || isFrame(state, after) || isSeparate(state, after)) return false;
  const empty = emptyLineAt(state, position);
  if (empty) {
    deleteLine(view, empty, empty.from);
    if (after.family === "scaffold") return true;
    // The block now starts where the empty line did.
    const moved = findDrawn(view.state, (block) => block.from === empty.from);
    if (moved) arriveIn(view, moved, false);
    return true;
  }
  arriveIn(view, after, false);
  return true;
}

/** An included file in place or a table grid, which take the cursor in their own way. */
function isSeparate(state: EditorState, block: Block): boolean {
  const kind = arrivalOf(state, block)?.kind;
  return kind === "nest" || kind === "grid";
}

/** The drawn block that the selection takes whole. */
function selectedBlock(state: EditorState): Block | null {
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || main.empty) return null;
  return findDrawn(state, (block) => block.from === main.from && block.to === main.to);
}

export function enterOnBlock(view: EditorView): boolean {
  const block = selectedBlock(view.state);
  if (!block) return false;
  // In Visual mode an equation is edited in the equation editor, not as text.
  if (block.family === "math" && arrivalOf(view.state, block)?.kind === "select") {
    editMath(view, block);
    return true;
  }
  if (block.scaffold === "include") {
    openInclude(view.state, includeOf(view.state, block).target);
    return true;
  }
  // A new line would take the place of the figure.
  return isSelectedWhole(view.state, block);
}

/** How many lines an arrow key looks ahead for one that can take the cursor. */
const LOOK_AHEAD = 64;

/**
 * ArrowDown and ArrowUp onto a block: the default motion goes past a widget to the next line of
 * text, so the lines ahead are looked at first. A figure is selected, a formula entered, a table
 * grid given the focus in its first cell (from below, its last row's).
 */
export function arrowOnto(view: EditorView, forward: boolean): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || !main.empty) return false;
  const here = state.doc.lineAt(main.head);
  const range = rangeAhead(view, here, forward);
  const block = range && renderingOf(state).blocks.at(range.block);
  if (!range || !block) return false;
  // Within a wrapped line the cursor moves as usual; asked last, since it needs the layout.
  if (state.doc.lineAt(view.moveVertically(main, forward).head).number === here.number)
    return false;
  if (range.kind === "select") {
    const [anchor, head] = forward ? [range.from, range.to] : [range.to, range.from];
    view.dispatch({ selection: { anchor, head }, scrollIntoView: true, userEvent: "select.block" });
    return true;
  }
  if (range.kind === "enter") {
    enterBlock(view, block, !forward);
    return true;
  }
  const row = forward ? "first" : "last";
  return focusGridAt(view, range.from, { row, column: "first" });
}

/**
 * The range of the first line in the direction that takes the cursor in a way of its own: a
 * figure, a formula or a table grid. Null when a line of text, or anything else, comes first.
 */
function rangeAhead(view: EditorView, here: Line, forward: boolean): HiddenRange | null {
  const { state } = view;
  const { hidden } = renderingOf(state);
  let position = forward ? here.to + 1 : here.from - 1;
  for (let step = 0; step < LOOK_AHEAD && position >= 0 && position <= state.doc.length; step++) {
    const line = state.doc.lineAt(position);
    const range = rangeAt(hidden, line.from);
    if (!range) {
      // A line that another feature folds away is passed, as the default motion does.
      if (view.lineBlockAt(line.from).height > 1) return null;
      position = forward ? line.to + 1 : line.from - 1;
    } else if (range.kind === "edge") position = forward ? range.to + 1 : range.from - 1;
    else return ["select", "enter", "grid"].includes(range.kind) ? range : null;
  }
  return null;
}

/** The show button of the block shown as source that holds `position`. */
function showButtonAt(view: EditorView, position: number): HTMLElement | null {
  const { state } = view;
  const slots = view.contentDOM.querySelectorAll<HTMLElement>(".cm-block-show-slot");
  for (const slot of slots) {
    const { from } = state.doc.lineAt(view.posAtDOM(slot));
    const block = renderingOf(state).blocks.find((candidate) => candidate.from === from);
    if (block && block.from <= position && position <= block.to) return slot;
  }
  return null;
}

/**
 * Tab goes to the first control (Shift+Tab the last) of the widget of a selected block, or of
 * the block whose body holds the cursor; Tab in a block shown as source goes to its show button.
 */
export function tabIntoWidget(view: EditorView, atEnd: boolean): boolean {
  const { state } = view;
  if (state.selection.ranges.length > 1) return false;
  const { main } = state.selection;
  const block =
    selectedBlock(state) ??
    findDrawn(state, (candidate) => candidate.bodyFrom <= main.from && main.to <= candidate.bodyTo);
  const roots = block ? widgetsOf(view, block) : [];
  if ((atEnd ? roots.toReversed() : roots).some((root) => enterRing(root, atEnd))) return true;
  const show = atEnd ? null : showButtonAt(view, main.head);
  return show !== null && enterRing(show);
}

/** The widgets that stand for the block or within its lines, in order. */
function widgetsOf(view: EditorView, { from, to }: Block): HTMLElement[] {
  const parts = [...view.contentDOM.children].filter((part) => {
    const position = view.posAtDOM(part);
    return from <= position && position <= to;
  }) as HTMLElement[];
  return parts.flatMap((part) =>
    part.classList.contains("cm-line") ? ([...part.children] as HTMLElement[]) : [part],
  );
}

/** Typing over a selected figure or scaffold would put a letter in its place. */
export const typingOverBlock = EditorView.inputHandler.of((view) => {
  const block = selectedBlock(view.state);
  return block !== null && isSelectedWhole(view.state, block);
});
