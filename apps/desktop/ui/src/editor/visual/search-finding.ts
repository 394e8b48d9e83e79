/** What a search does in Visual mode: the pieces and hidden lines that hold a match show it. */
import type { EditorState, StateEffect } from "@codemirror/state";
import { overlaps, type Range } from "@/latex/scan/ranges";
import type { VisualItem } from "@/latex/visual/items";
import { searchClear, searchReveal } from "../source/find/state";
import { lineLook, openLines } from "./folded-lines";
import { clearFound, foundOf, foundRange, foundRanges } from "./found-ranges";
import { itemsWithin } from "./visual-items";

/**
 * A match inside a piece is found; a match on lines that Visual mode hides opens them until the
 * cursor leaves them, as a click on their remark would.
 */
function revealMatch(state: EditorState, match: Range): StateEffect<unknown>[] {
  const effects: StateEffect<unknown>[] = [];
  const inPiece = (item: VisualItem) =>
    item.kind !== "style" && item.kind !== "hint" && overlaps(match, item);
  if (itemsWithin(state, match.from, match.to).some(inPiece)) effects.push(foundRange.of(match));
  const { doc } = state;
  const first = doc.lineAt(match.from);
  const last = doc.lineAt(match.to);
  for (let number = first.number; number <= last.number; number++) {
    const line = doc.line(number);
    if (lineLook(state, line.from, line.to) !== "hidden") continue;
    effects.push(openLines.of({ from: first.from, to: last.to }));
    break;
  }
  return effects;
}

/** The found ranges, fed by the search and cleared when it closes. */
export const searchFinding = [
  foundRanges,
  searchReveal.of(revealMatch),
  searchClear.of((view) => {
    if (foundOf(view.state).length > 0) view.dispatch({ effects: clearFound.of(null) });
  }),
];
