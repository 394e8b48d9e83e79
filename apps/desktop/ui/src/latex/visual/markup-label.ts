// The hidden markup of the line that holds the cursor in visual mode, as a short label.

import type { ItemOf } from "./items";

/** Longer labels are cut to `CUT` characters and an ellipsis. */
const LONGEST = 48;
const CUT = 45;
/** Markup that says nothing on its own. */
const UNTOLD = new Set(["}", "\\\\", "\\\\*"]);

/**
 * The sources of the layout items on one line, in order, each with its white space collapsed and
 * one blank between two that had space between them; null when there is nothing to tell.
 */
export function markupLabel(
  text: { sliceString(from: number, to: number): string },
  layouts: readonly ItemOf<"layout">[],
): string | null {
  let label = "";
  let end = -1;
  for (const item of layouts) {
    const source = text.sliceString(item.from, item.to).replace(/\s+/g, " ").trim();
    if (!source || UNTOLD.has(source)) continue;
    const spaced = end >= 0 && /\s/.test(text.sliceString(end, item.from));
    label += (spaced ? " " : "") + source;
    end = item.to;
  }
  if (!label) return null;
  return label.length > LONGEST ? `${label.slice(0, CUT)}...` : label;
}
