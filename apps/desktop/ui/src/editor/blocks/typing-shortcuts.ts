/** Headings, lists, quotes and emphasis typed as plain-text marks, in both rich modes. */
import type { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import {
  emphasisShortcut,
  lineShortcut,
  type Rewrite,
} from "@/latex/block-edits/markdown-shortcuts";
import { itemAt } from "@/latex/block-edits/list-keys";
import { environmentName } from "@/latex/syntax/nodes";
import { positionContext } from "../source/context";
import { documentText, nodesAround } from "../source/syntax";
import { blocksOf } from "./field";

const LISTS = new Set(["itemize", "enumerate", "description"]);

function inList(state: EditorState, position: number): boolean {
  for (const node of nodesAround(state, position, -1))
    if (node.name === "Environment" && LISTS.has(environmentName(state.doc, node))) return true;
  return false;
}

function apply(view: EditorView, lineFrom: number, rewrite: Rewrite): true {
  const from = lineFrom + rewrite.from;
  view.dispatch({
    changes: { from, to: lineFrom + rewrite.to, insert: rewrite.insert },
    selection: { anchor: from + rewrite.cursor },
    scrollIntoView: true,
    userEvent: "input.markdown",
  });
  return true;
}

/** Whether `position` ends an empty item whose `\item` has no blank after it, as in "\\item|". */
function touchesMarker(state: EditorState, position: number): boolean {
  const line = state.doc.lineAt(position);
  // Only `\item` itself ends in a letter; this is asked on every keystroke.
  if (position !== line.to || !/\\item$/.test(line.text)) return false;
  const text = documentText(state);
  const item = itemAt(text, blocksOf(state), position);
  return item !== null && item.list.items[item.index].content === position;
}

export const typingShortcuts = EditorView.inputHandler.of((view, from, to, text) => {
  const { state } = view;
  if (view.composing || state.readOnly || state.selection.ranges.length > 1) return false;
  if (from !== to || text.length !== 1 || positionContext(state, from) !== "text") return false;
  const line = state.doc.lineAt(from);
  const column = from - line.from;
  if (text === " ") {
    const rewrite = lineShortcut(line.text, column, inList(state, from));
    return rewrite ? apply(view, line.from, rewrite) : false;
  }
  if (touchesMarker(state, from)) {
    return apply(view, line.from, { from: column, to: column, insert: ` ${text}`, cursor: 2 });
  }
  const rewrite = emphasisShortcut(line.text.slice(0, column), text);
  return rewrite ? apply(view, line.from, rewrite) : false;
});
