import {
  EditorSelection,
  Prec,
  type EditorState,
  type Extension,
  type SelectionRange,
  type TransactionSpec,
} from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { isEscaped } from "@/latex/scan/characters";
import { contentOf } from "@/latex/syntax/nodes";
import { positionContext } from "./context";
import { nodesAround } from "./syntax";

function escapedAt(state: EditorState, position: number): boolean {
  const line = state.doc.lineAt(position);
  return isEscaped(line.text, position - line.from);
}

/** Whether the cursor stands in the middle of an empty formula with `width` dollars on each side. */
function inEmptyPair(state: EditorState, position: number, width: 1 | 2): boolean {
  const start = position - width;
  const end = position + width;
  if (start < 0 || state.sliceDoc(start, end) !== "$$".repeat(width) || escapedAt(state, start))
    return false;
  const dollarNextToIt =
    state.sliceDoc(Math.max(0, start - 1), start) === "$" || state.sliceDoc(end, end + 1) === "$";
  return !dollarNextToIt && positionContext(state, start) === "text";
}

/** The end of the dollars at `position` when they close a formula. */
function closingDollarsEnd(state: EditorState, position: number): number | null {
  const [token, formula] = nodesAround(state, position, 1);
  if (token.name !== "MathShift" && token.name !== "DisplayShift") return null;
  const content = contentOf(formula);
  return content.closed && content.to === token.from ? token.to : null;
}

function wrapSelection(
  state: EditorState,
  { from, to, anchor, head }: SelectionRange,
): TransactionSpec | null {
  if (positionContext(state, from) !== "text" || /\$|\n[ \t]*\n/.test(state.sliceDoc(from, to)))
    return null;
  return {
    changes: [
      { from, insert: "$" },
      { from: to, insert: "$" },
    ],
    selection: EditorSelection.single(anchor + 1, head + 1),
  };
}

function typeAtCursor(state: EditorState, position: number): TransactionSpec | null {
  const pair = { changes: { from: position, insert: "$$" }, selection: { anchor: position + 1 } };
  if (inEmptyPair(state, position, 1)) return pair;
  const context = positionContext(state, position);
  if (context === "math") {
    const end = closingDollarsEnd(state, position);
    return end === null ? null : { selection: { anchor: end } };
  }
  const afterDollar = state.sliceDoc(Math.max(0, position - 1), position) === "$";
  const beforeWord = /^[\p{L}\p{N}$]/u.test(state.sliceDoc(position, position + 2));
  return context === "text" && !afterDollar && !beforeWord ? pair : null;
}

/** What typing `$` does; null when it is typed like any other character. */
export function typeDollar(state: EditorState): TransactionSpec | null {
  const { ranges, main } = state.selection;
  if (state.readOnly || ranges.length > 1 || escapedAt(state, main.from)) return null;
  const edit = main.empty ? typeAtCursor(state, main.from) : wrapSelection(state, main);
  return edit && { ...edit, userEvent: "input.pair", scrollIntoView: true };
}

/** What Backspace does inside an empty formula; null anywhere else. */
export function deleteDollarPair(state: EditorState): TransactionSpec | null {
  const { ranges, main } = state.selection;
  if (state.readOnly || ranges.length > 1 || !main.empty) return null;
  if (!inEmptyPair(state, main.head, 1) && !inEmptyPair(state, main.head, 2)) return null;
  return { changes: { from: main.head - 1, to: main.head + 1 }, userEvent: "delete.backward" };
}

/** Types and deletes the dollars of a formula in pairs, while `enabled` holds. */
export function dollarInput(enabled: (state: EditorState) => boolean = () => true): Extension {
  const perform = (view: EditorView, edit: (state: EditorState) => TransactionSpec | null) => {
    const transaction = enabled(view.state) && edit(view.state);
    if (transaction) view.dispatch(transaction);
    return Boolean(transaction);
  };
  return [
    EditorView.inputHandler.of((view, from, to, text) => {
      const { main } = view.state.selection;
      return text === "$" && from === main.from && to === main.to && perform(view, typeDollar);
    }),
    Prec.high(keymap.of([{ key: "Backspace", run: (view) => perform(view, deleteDollarPair) }])),
  ];
}
