/**
 * The keys that know the blocks: Enter, Tab, Shift-Tab and Backspace in the items of a list, Enter
 * after "$$", the keys beside and on a block, and a guard that keeps single-character deletions
 * out of the markup that a block hides.
 */
import {
  hasNextSnippetField,
  hasPrevSnippetField,
  nextSnippetField,
} from "@codemirror/autocomplete";
import { EditorState, Prec, type Extension, type Transaction } from "@codemirror/state";
import { EditorView, keymap, ViewPlugin } from "@codemirror/view";
import {
  backspaceInItem,
  enterInItem,
  indentItem,
  itemAt,
  outdentItem,
  type ListEdit,
} from "@/latex/block-edits/list-keys";
import { focusableElements } from "@/kit/focus-trap";
import { documentText } from "../source/syntax";
import { positionContext } from "../source/context";
import {
  arrowOnto,
  backspace,
  deleteForward,
  enterOnBlock,
  tabIntoWidget,
  typingOverBlock,
} from "./edge-keys";
import { commandEnds } from "./command-ends";
import { renderingOf } from "./field";
import { findDrawn } from "./runtime";

type ListKey = typeof enterInItem;

/** Runs a list rule for a single cursor in a list that is drawn as a block. */
function listKey(rule: ListKey) {
  return (view: EditorView): boolean => {
    const { state } = view;
    const { main } = state.selection;
    if (state.readOnly || state.selection.ranges.length > 1 || !main.empty) return false;
    const { blocks, drawn } = renderingOf(state);
    const text = documentText(state);
    const item = itemAt(text, blocks, main.head);
    if (!item || !drawn[blocks.indexOf(item.list)]) return false;
    const edit: ListEdit | null = rule(text, blocks, main.head);
    if (!edit) return false;
    view.dispatch({
      changes: { from: edit.from, to: edit.to, insert: edit.insert },
      selection: { anchor: edit.cursor },
      scrollIntoView: true,
      userEvent: "input.list",
    });
    return true;
  };
}

/** Enter at the end of a line of only "$$" opens a display formula around a new line. */
function displayFromDollars(view: EditorView): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || !main.empty) return false;
  const line = state.doc.lineAt(main.head);
  if (main.head !== line.to || line.text.trim() !== "$$") return false;
  if (positionContext(state, line.from) !== "text") return false;
  const indent = /^[ \t]*/.exec(line.text)?.[0] ?? "";
  const open = `${indent}\\[\n${indent}  `;
  view.dispatch({
    changes: { from: line.from, to: line.to, insert: `${open}\n${indent}\\]` },
    selection: { anchor: line.from + open.length },
    scrollIntoView: true,
    userEvent: "input.markdown",
  });
  return true;
}

const indent = listKey(indentItem);
const outdent = listKey(outdentItem);

/**
 * Whether a deletion reaches a hidden range, or the character on either side of it (a marker
 * only from its start), without taking its whole block.
 */
function breaksHidden(transaction: Transaction): boolean {
  const { hidden, blocks } = renderingOf(transaction.startState);
  let breaks = false;
  transaction.changes.iterChangedRanges((from, to) => {
    if (from === to) return;
    for (const range of hidden) {
      const start = range.kind === "marker" ? range.from : range.from - 1;
      if (from >= range.to + 1 || to <= start) continue;
      const block = blocks.at(range.block);
      if (!block || from > block.from || to < block.to) breaks = true;
    }
  });
  return breaks;
}

/**
 * A Backspace or Delete of one character that would eat into a block's hidden markup is dropped:
 * the text stays as it builds. Deletions that the blocks make themselves pass.
 */
const deletionGuard = EditorState.transactionFilter.of((transaction) => {
  if (!transaction.docChanged || !transaction.isUserEvent("delete")) return transaction;
  if (transaction.isUserEvent("delete.block")) return transaction;
  if (!transaction.startState.selection.ranges.every((range) => range.empty)) return transaction;
  return breaksHidden(transaction) ? [] : transaction;
});

/**
 * Tab from the text that no list or block takes goes on past the editor. Left to the browser, it
 * would go into the first widget drawn in the text, the page header, whose last field hands the
 * focus back to the text: a ring that the keyboard could not leave.
 */
function tabOutOfEditor(view: EditorView, backwards: boolean): boolean {
  const outside = focusableElements(document.body).filter((element) => !view.dom.contains(element));
  const follows = (element: HTMLElement) =>
    (view.dom.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  const next = backwards
    ? outside.filter((element) => !follows(element)).at(-1)
    : outside.find(follows);
  next?.focus();
  return next !== undefined;
}

/**
 * Tab to a snippet's next field. From the last, it goes to the end of what went in; where a drawn
 * block hides that end, the writing goes on below the block instead, on the empty line after it
 * or on a new one: a cursor in the hidden line would send what is typed elsewhere.
 */
function nextField(view: EditorView): boolean {
  let moved: Transaction | null = null;
  nextSnippetField({ state: view.state, dispatch: (transaction) => (moved = transaction) });
  if (!moved) return false;
  const { state, effects } = moved as Transaction;
  const { head } = state.selection.main;
  const done = !hasNextSnippetField(state) && !hasPrevSnippetField(state);
  const hidden = done && findDrawn(view.state, (block) => block.to === head) !== null;
  const line = state.doc.lineAt(head);
  if (!hidden || head !== line.to) {
    view.dispatch(moved);
    return true;
  }
  const next = line.number < state.doc.lines ? state.doc.line(line.number + 1) : null;
  const onNext = next !== null && next.text.trim() === "";
  view.dispatch({
    effects,
    changes: onNext ? [] : { from: head, insert: "\n" },
    selection: { anchor: onNext ? next.from : head + 1 },
    scrollIntoView: true,
    userEvent: "input",
  });
  return true;
}

/** WebKitGTK names Shift+Tab's key "Unidentified", so Tab is told by its code. */
const tabKeys = EditorView.domEventHandlers({
  keydown(event, view) {
    if (event.code !== "Tab" || event.ctrlKey || event.altKey || event.metaKey) return false;
    // The fields of an inserted snippet come first: its own keys would run after these handlers.
    if (event.shiftKey && hasPrevSnippetField(view.state)) return false;
    if (!event.shiftKey && hasNextSnippetField(view.state)) {
      event.preventDefault();
      return nextField(view);
    }
    const fromText = event.target === view.contentDOM;
    const handled = event.shiftKey
      ? outdent(view) || tabIntoWidget(view, true) || (fromText && tabOutOfEditor(view, true))
      : indent(view) || tabIntoWidget(view, false) || (fromText && tabOutOfEditor(view, false));
    if (handled) event.preventDefault();
    return handled;
  },
});

/**
 * For two seconds after Escape the editor hands Tab to the browser, which would go into the page
 * header drawn in the text: Tab from the text then goes on past the editor as well.
 */
const tabAfterEscape = ViewPlugin.define((view) => {
  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented || event.code !== "Tab" || event.target !== view.contentDOM) return;
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (tabOutOfEditor(view, event.shiftKey)) event.preventDefault();
  };
  view.dom.addEventListener("keydown", onKey);
  return { destroy: () => view.dom.removeEventListener("keydown", onKey) };
});

export function blockKeys(): Extension {
  return [
    Prec.high(
      keymap.of([
        {
          key: "Enter",
          run: (view) =>
            enterOnBlock(view) || listKey(enterInItem)(view) || displayFromDollars(view),
        },
        { key: "Backspace", run: (view) => listKey(backspaceInItem)(view) || backspace(view) },
        { key: "Delete", run: deleteForward },
        { key: "ArrowDown", run: (view) => arrowOnto(view, true) },
        { key: "ArrowUp", run: (view) => arrowOnto(view, false) },
      ]),
    ),
    Prec.high(tabKeys),
    tabAfterEscape,
    typingOverBlock,
    deletionGuard,
    commandEnds,
  ];
}
