/**
 * A run of blanks within a line of text shows as one, as TeX prints it: in Blocks mode until the
 * cursor is on its line, in Visual mode unless the cursor stands inside the run or the user works
 * on the line.
 */
import type { EditorSelection, EditorState, Range as Placed } from "@codemirror/state";
import { Decoration } from "@codemirror/view";
import type { Range } from "@/latex/scan/ranges";
import { element } from "@/kit/element";
import { widget } from "../inline/widget";
import { positionContext } from "../source/context";
import { lineLook } from "./folded-lines";
import { itemsWithin, visualItems } from "./visual-items";

/**
 * Two blanks or more, or a tab among them, after text and before more of it on the line, but
 * not before a comment, which draws the blanks before it itself.
 */
const RUN = /(?<=\S)(?: [ \t]+|\t[ \t]*)(?=[^\s%])/g;

const HIDDEN = Decoration.replace({});
const ONE_BLANK = Decoration.replace({
  widget: widget(["blank"], () => element("span", "", " "), { passesEvents: true }),
});

/** Items whose insides are text, as the run's must be. */
const TEXT_ITEMS = new Set(["style", "wrap"]);

function isText(state: EditorState, run: Range): boolean {
  const { spans } = state.field(visualItems);
  if (spans.some((span) => span.from < run.to && span.to > run.from)) return false;
  const items = itemsWithin(state, run.from, run.to);
  if (items.some((item) => !TEXT_ITEMS.has(item.kind) && item.from < run.to && item.to > run.from))
    return false;
  return positionContext(state, run.from + 1) === "text";
}

/**
 * `byLine`: a cursor on the line shows its blanks; else one inside the run does, and so does a line
 * that the user works on.
 */
export function collapsedBlanks(
  state: EditorState,
  selection: EditorSelection,
  byLine: boolean,
  { from, to }: Range,
): Placed<Decoration>[] {
  const { doc } = state;
  const placed: Placed<Decoration>[] = [];
  for (let at = from; at <= to;) {
    const line = doc.lineAt(at);
    at = line.to + 1;
    const touched = selection.ranges.some(
      (range) => range.from <= line.to && range.to >= line.from,
    );
    if (byLine ? touched : lineLook(state, line.from, line.to) === "opened") continue;
    for (const match of line.text.matchAll(RUN)) {
      const run = { from: line.from + match.index, to: line.from + match.index + match[0].length };
      const within = selection.ranges.some((range) => range.head > run.from && range.head < run.to);
      if (within || !isText(state, run)) continue;
      if (match[0].startsWith("\t")) placed.push(ONE_BLANK.range(run.from, run.from + 1));
      if (run.to > run.from + 1) placed.push(HIDDEN.range(run.from + 1, run.to));
    }
  }
  return placed;
}
