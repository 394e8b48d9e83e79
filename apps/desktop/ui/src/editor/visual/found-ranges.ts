/**
 * Where a search found its matches in Visual mode. A piece that a match reaches into shows its
 * source for as long as the find panel stays open, wherever the cursor goes meanwhile.
 */
import { StateEffect, StateField, type ChangeDesc, type EditorState } from "@codemirror/state";
import { mergeRanges, overlaps, type Range } from "@/latex/scan/ranges";

/** A match moved through a change; text typed at its edges stays outside it. */
function mapped({ from, to }: Range, changes: ChangeDesc): Range {
  return { from: changes.mapPos(from, 1), to: changes.mapPos(to, -1) };
}

/** A search found a match at `from`..`to`. */
export const foundRange = StateEffect.define<Range>({ map: mapped });

/** The search closed: what it found hides again. */
export const clearFound = StateEffect.define<null>();

/** The ranges a search found, moved through every change; a match deleted whole goes. */
export const foundRanges = StateField.define<readonly Range[]>({
  create: () => [],
  update(ranges, transaction) {
    const { changes, effects } = transaction;
    let next = ranges;
    if (!changes.empty && ranges.length > 0)
      next = ranges.map((range) => mapped(range, changes)).filter(({ from, to }) => from < to);
    for (const effect of effects) {
      if (effect.is(clearFound)) next = [];
      else if (effect.is(foundRange)) next = mergeRanges([...next, effect.value]);
    }
    return next;
  },
});

const NONE: readonly Range[] = [];

/** The ranges a search found; none outside Visual mode. */
export function foundOf(state: EditorState): readonly Range[] {
  return state.field(foundRanges, false) ?? NONE;
}

/** Whether a search found a match that reaches into `item`. */
export function foundItem(found: readonly Range[], item: Range): boolean {
  return found.length > 0 && found.some((range) => overlaps(range, item));
}
