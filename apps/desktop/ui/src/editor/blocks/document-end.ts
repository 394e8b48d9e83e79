/**
 * What the page prints ends with `\end{document}`. The rich modes show it and what follows as
 * source and keep the cursor off it, and no edit of the writer's changes it: a Delete where
 * Ctrl+End stopped, a Backspace or Delete that joins its line onto the text, or a cut, a paste or
 * a drop that reaches that far would make the text after it a part of the document.
 */
import { EditorState } from "@codemirror/state";
import { commentStart } from "@/latex/scan/comments";
import { documentText } from "../source/syntax";
import { blocksOf } from "./field";

/** The edits of the writer's. A replacement that a search makes is asked for by name. */
const GUARDED = ["input", "delete", "move"];

const END = "\\end{document}";

/**
 * Where what stays begins: the line of `\end{document}` when it stands first on it, else the
 * command itself; null without one. Read from the end, where it is found at once.
 */
function keptFrom(state: EditorState): number | null {
  const blocks = blocksOf(state);
  for (let index = blocks.length - 1; index >= 0; index--) {
    if (blocks[index].scaffold === "end-document") return state.doc.lineAt(blocks[index].from).from;
  }
  const text = documentText(state);
  for (let at = text.lastIndexOf(END); at >= 0; at = text.lastIndexOf(END, at - 1)) {
    const line = state.doc.lineAt(at);
    if (commentStart(line.text.slice(0, at - line.from)) < 0) return at;
    if (at === 0) break;
  }
  return null;
}

export const keepDocumentEnd = EditorState.transactionFilter.of((transaction) => {
  if (!transaction.docChanged || !GUARDED.some((event) => transaction.isUserEvent(event)))
    return transaction;
  if (transaction.isUserEvent("input.replace")) return transaction;
  // A key typed goes in at the cursor, which stops before `\end{document}`: only what takes text
  // out, or is dropped where the pointer let go, can reach it.
  const dropped = transaction.isUserEvent("input.drop") || transaction.isUserEvent("move.drop");
  let reach = -1;
  transaction.changes.iterChanges((fromA, toA) => {
    if (toA > fromA) reach = Math.max(reach, toA);
    else if (dropped) reach = Math.max(reach, fromA + 1);
  });
  if (reach < 0) return transaction;
  const { startState, newDoc } = transaction;
  const from = keptFrom(startState);
  if (from === null || reach < from) return transaction;
  const kept = startState.doc.sliceString(from);
  const at = newDoc.length - kept.length;
  const whole = at >= 0 && newDoc.sliceString(at) === kept;
  // `\end{document}` that stood first on its line stays there.
  const onItsLine = from === 0 || startState.sliceDoc(from - 1, from) !== "\n" || at === 0;
  const apart = onItsLine || newDoc.sliceString(at - 1, at) === "\n";
  return whole && apart ? transaction : [];
});
