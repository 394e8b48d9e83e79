import { EditorState, type Extension, type Transaction } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import type { Range } from "@/latex/scan/ranges";
import { contentOf } from "@/latex/syntax/nodes";
import { documentText, nodesAround } from "./syntax";

const UNSYNCED_EVENTS = ["input.replace", "input.preset", "input.pair"];

/** The one range that the user's typing or deleting changes. */
function singleUserEdit(transaction: Transaction): Range | null {
  const byUser = transaction.isUserEvent("input") || transaction.isUserEvent("delete");
  if (!byUser || UNSYNCED_EVENTS.some((event) => transaction.isUserEvent(event))) return null;
  const edits: Range[] = [];
  transaction.changes.iterChangedRanges((from, to) => edits.push({ from, to }), true);
  return edits.length === 1 ? edits[0] : null;
}

function partnerInTree(delimiter: SyntaxNode): Range | null {
  const environment = delimiter.parent;
  if (environment?.name !== "Environment" || !contentOf(environment).closed) return null;
  const group = (delimiter.name === "Begin" ? environment.lastChild : environment.firstChild)
    ?.lastChild;
  return group ? contentOf(group) : null;
}

/** Pairs by nesting alone, for an empty name whose partner lies beyond the parsed text. */
function partnerByNesting(text: string, name: Range): Range | null {
  const open: Range[] = [];
  for (const match of text.matchAll(/\\(begin|end)\{([^{}]*)\}/g)) {
    const to = match.index + match[0].length - 1;
    const range = { from: to - match[2].length, to };
    if (match[1] === "begin") {
      open.push(range);
      continue;
    }
    const begin = open.pop();
    if (begin?.from === name.from) return range;
    if (range.from === name.from) return begin ?? null;
  }
  return null;
}

/** The environment name that holds `edit`, and the equal name at the environment's other end. */
function namesAt(state: EditorState, edit: Range): { name: Range; partner: Range } | null {
  const group = [...nodesAround(state, edit.from, 0)].find((node) => node.name === "EnvNameGroup");
  if (!group?.parent || edit.to >= group.to) return null;
  const name = contentOf(group);
  const partner =
    partnerInTree(group.parent) ??
    (name.from === name.to ? partnerByNesting(documentText(state), name) : null);
  if (!partner || state.sliceDoc(partner.from, partner.to) !== state.sliceDoc(name.from, name.to))
    return null;
  return { name, partner };
}

/** Editing the name in `\begin{…}` or `\end{…}` renames the other end in the same step. */
export const environmentNameSync: Extension = EditorState.transactionFilter.of((transaction) => {
  const edit = singleUserEdit(transaction);
  const names = edit && namesAt(transaction.startState, edit);
  if (!names) return transaction;
  const { changes, newDoc } = transaction;
  const insert = newDoc.sliceString(
    changes.mapPos(names.name.from, -1),
    changes.mapPos(names.name.to, 1),
  );
  if (!/^[a-zA-Z@*]*$/.test(insert)) return transaction;
  return [transaction, { changes: { from: names.partner.from, to: names.partner.to, insert } }];
});
