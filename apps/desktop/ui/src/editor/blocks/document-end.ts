/**
 * What the page prints ends with `\end{document}`. The rich modes show it and what follows as
 * source and keep the cursor off it, and no edit of the writer's changes it: a Delete where
 * Ctrl+End stopped, a Backspace or Delete that joins its line onto the text, or a cut, a paste or
 * a drop that reaches that far would make the text after it a part of the document.
 */
import { EditorState } from "@codemirror/state";
import { commentStart } from "@/latex/scan/comments";
import { firstIndex } from "@/latex/scan/sorted";
import { documentText } from "../source/syntax";
import type { Block } from "@/latex/blocks/block";
import { blocksOf } from "./field";

/** The edits of the writer's. A replacement that a search makes is asked for by name. */
const GUARDED = ["input", "delete", "move"];

const END = "\\end{document}";

/** Where what stays begins for `\end{document}` at `at`: its line when it stands first on it. */
function keptAt(state: EditorState, at: number): number {
  const line = state.doc.lineAt(at);
  return /^[ \t]*$/.test(line.text.slice(0, at - line.from)) ? line.from : at;
}

/** The uncommented `\end{document}`s of the text from `from` on, up to `to`, from the last back. */
function* endsIn(state: EditorState, from: number, to: number): Generator<number> {
  const text = documentText(state);
  const last = Math.min(to, text.length - END.length);
  for (let at = text.lastIndexOf(END, last); at >= from; at = text.lastIndexOf(END, at - 1)) {
    const line = state.doc.lineAt(at);
    if (commentStart(line.text.slice(0, at - line.from)) < 0) yield at;
    if (at === 0) break;
  }
}

/** The last `\end{document}` among the blocks, read from the end; null without one. */
function lastEndBlock(blocks: readonly Block[]): number | null {
  for (let index = blocks.length - 1; index >= 0; index--) {
    if (blocks[index].scaffold === "end-document") return blocks[index].from;
  }
  return null;
}

/**
 * The first `\end{document}` ends what TeX prints, though the text after it may hold another.
 * One on the lines from `from` to `to` that a change touches keeps what follows it; else the
 * last one does. Only those lines are read, and the blocks from the end.
 */
function keptFrom(state: EditorState, from: number, to: number): number | null {
  const { doc } = state;
  const start = doc.lineAt(from).from;
  const end = doc.lineAt(Math.min(to, doc.length)).to;
  const blocks = blocksOf(state);
  const lastBlock = lastEndBlock(blocks);
  let first: number | null = null;
  let last: number | null = lastBlock;
  if (lastBlock !== null) {
    for (let index = firstBlockTo(blocks, start); index < blocks.length; index++) {
      const block = blocks[index];
      if (block.from > end) break;
      if (block.scaffold === "end-document" && block.from >= start) {
        first = block.from;
        break;
      }
    }
  } else {
    for (const at of endsIn(state, start, end)) first = at;
    last = endsIn(state, 0, Infinity).next().value ?? null;
  }
  const kept = first ?? last;
  return kept === null ? null : keptAt(state, kept);
}

const endsFrom = (block: Block, position: number) => block.to >= position;

/** The index of the first block that ends at or after `position`. */
function firstBlockTo(blocks: readonly Block[], position: number): number {
  return firstIndex(blocks, endsFrom, position);
}

export const keepDocumentEnd = EditorState.transactionFilter.of((transaction) => {
  if (!transaction.docChanged || !GUARDED.some((event) => transaction.isUserEvent(event)))
    return transaction;
  if (transaction.isUserEvent("input.replace")) return transaction;
  // A key typed goes in at the cursor, which stops before `\end{document}`: only what takes text
  // out, or is dropped where the pointer let go, can reach it.
  const dropped = transaction.isUserEvent("input.drop") || transaction.isUserEvent("move.drop");
  let reach = -1;
  let touched = Infinity;
  transaction.changes.iterChanges((fromA, toA) => {
    if (toA > fromA) reach = Math.max(reach, toA);
    else if (dropped) reach = Math.max(reach, fromA + 1);
    else return;
    touched = Math.min(touched, fromA);
  });
  if (reach < 0) return transaction;
  const { startState, newDoc } = transaction;
  const from = keptFrom(startState, touched, reach);
  if (from === null || reach < from) return transaction;
  const kept = startState.doc.sliceString(from);
  const at = newDoc.length - kept.length;
  const whole = at >= 0 && newDoc.sliceString(at) === kept;
  // `\end{document}` that stood first on its line stays there.
  const onItsLine = from === 0 || startState.sliceDoc(from - 1, from) !== "\n" || at === 0;
  const apart = onItsLine || newDoc.sliceString(at - 1, at) === "\n";
  return whole && apart ? transaction : [];
});
