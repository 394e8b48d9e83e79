import type { Rect } from "@codemirror/view";

interface Size {
  width: number;
  height: number;
}

const MARGIN = 16;
const GAP = 8;
const HIGHEST = 64;

/** Beside an anchor narrower than this, such as a cursor, the dialog starts instead of centring. */
const NARROW = 48;
const OVERHANG = 12;

/** Where the dialog goes: below the formula, or above it when the window has no room there. */
export function placeBeside(anchor: Rect, dialog: Size, room: Size): { left: number; top: number } {
  const isNarrow = anchor.right - anchor.left < NARROW;
  const left = isNarrow ? anchor.left - OVERHANG : (anchor.left + anchor.right - dialog.width) / 2;
  const below = anchor.bottom + GAP;
  const fitsBelow = below + dialog.height <= room.height - MARGIN;
  return {
    left: Math.min(Math.max(left, MARGIN), room.width - dialog.width - MARGIN),
    top: fitsBelow ? below : Math.max(HIGHEST, anchor.top - dialog.height - GAP),
  };
}
