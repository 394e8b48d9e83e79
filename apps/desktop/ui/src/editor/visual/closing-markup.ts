/**
 * The end of a line whose last text is closed by markup that the rich modes hide: a heading's
 * brace (with the labels behind it), or an `\end{…}` after a list's last item. A cursor that
 * comes to rest behind such markup would type outside what the writer sees it in, so it stands
 * before the markup instead: End, a click beyond the line's end and an arrow key coming back
 * from the next line all reach the end of the text.
 */
import { EditorSelection, EditorState, type SelectionRange } from "@codemirror/state";
import { commentStart } from "@/latex/scan/comments";
import type { Range } from "@/latex/scan/ranges";
import { onlyLabels } from "@/latex/visual/heading-labels";
import type { VisualItem } from "@/latex/visual/items";
import { foldAround, lineLook } from "./folded-lines";
import { touches } from "./selection-reach";
import { itemsWithin } from "./visual-items";

type RichMode = "blocks" | "visual";

/** Where text goes on before the markup, and the markup that decides whether it is seen. */
interface Closing {
  at: number;
  markup: Range;
}

/** What follows `head` on its line, up to a comment. */
function restOfLine(state: EditorState, head: number): string {
  const rest = state.sliceDoc(head, state.doc.lineAt(head).to);
  const comment = commentStart(rest);
  return comment < 0 ? rest : rest.slice(0, comment);
}

/**
 * The markup before `head` that closes the text of its line, when nothing a writer types after
 * follows: a heading with only its labels around `head`, or an `\end{…}` with only blanks.
 */
function closingBefore(state: EditorState, head: number): Closing | null {
  const line = state.doc.lineAt(head);
  const rest = restOfLine(state, head);
  const items: readonly VisualItem[] = itemsWithin(state, line.from, head);
  for (const item of items.toReversed()) {
    if (item.from < line.from || item.to > head) continue;
    const between = state.sliceDoc(item.to, head);
    if (item.kind === "wrap" && item.level !== null) {
      if (!onlyLabels(between) || !onlyLabels(rest) || head === item.contentTo) return null;
      return { at: item.contentTo, markup: { from: item.from, to: item.to } };
    }
    const closesEnvironment =
      item.kind === "layout" && state.sliceDoc(item.from, item.from + 5) === "\\end{";
    // Only after text: a line of markup alone is no place to write.
    const text = state.sliceDoc(line.from, item.from).trim() !== "";
    if (closesEnvironment && text && between.trim() === "" && rest.trim() === "")
      return { at: item.from, markup: { from: item.from, to: item.to } };
  }
  return null;
}

/**
 * Whether the markup was hidden before the move. Blocks mode shows a piece's source while the
 * selection touches it, and then a cursor may stand behind it as behind any text; Visual mode
 * hides it unless the line is opened.
 */
function wasHidden(mode: RichMode, state: EditorState, markup: Range): boolean {
  if (mode === "blocks") return !touches(state.selection, markup.from, markup.to);
  const line = state.doc.lineAt(markup.from);
  return lineLook(state, line.from, line.to) !== "opened";
}

/**
 * A head that the line's end put among the hidden lines after it, which End does, stands at the
 * end of that line, where it is drawn.
 */
function folded(state: EditorState, range: SelectionRange): { anchor: number; head: number } {
  const fold = foldAround(state, range.head);
  if (!fold || fold.from === 0) return range;
  return { anchor: range.empty ? fold.from : range.anchor, head: fold.from };
}

function settled(
  mode: RichMode,
  state: EditorState,
  [before, range]: [SelectionRange, SelectionRange],
  pointer: boolean,
): SelectionRange {
  const { head, anchor } = folded(state, range);
  const drawn = head === range.head ? range : EditorSelection.range(anchor, head);
  const closing = closingBefore(state, head);
  if (!closing) return drawn;
  // From the markup that it shows, Blocks mode lets the cursor on past it, as past any text.
  const line = state.doc.lineAt(head);
  const fromMarkup = before.head >= closing.at && before.head <= head && before.head >= line.from;
  if (!pointer && fromMarkup && !wasHidden(mode, state, closing.markup)) return drawn;
  if (anchor === head) return EditorSelection.cursor(closing.at);
  // A selection made along the line leaves the markup whole; one from further off takes it all.
  if (anchor < line.from || anchor > closing.at) return drawn;
  return EditorSelection.range(anchor, closing.at);
}

/** Keeps the cursor before hidden markup that closes a line's text, in the rich `mode`. */
export function closingMarkup(mode: RichMode) {
  return EditorState.transactionFilter.of((transaction) => {
    const { selection, startState } = transaction;
    if (!selection || transaction.docChanged || !transaction.isUserEvent("select"))
      return transaction;
    // The blocks' own moves, a grid's and a search's keep their place.
    if (transaction.effects.length > 0 || transaction.isUserEvent("select.search"))
      return transaction;
    const pointer = transaction.isUserEvent("select.pointer");
    const old = startState.selection;
    if (old.ranges.length !== selection.ranges.length) return transaction;
    const ranges = selection.ranges.map((range, index) =>
      old.ranges[index].eq(range)
        ? range
        : settled(mode, startState, [old.ranges[index], range], pointer),
    );
    if (ranges.every((range, index) => range.eq(selection.ranges[index]))) return transaction;
    return [
      transaction,
      { selection: EditorSelection.create(ranges, selection.mainIndex), sequential: true },
    ];
  });
}
