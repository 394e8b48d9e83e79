import { clamp } from "../numbers";

const WINDOW_MARGIN = 8;
const BUTTON_GAP = 4;

export interface Point {
  x: number;
  y: number;
}

/** A point in the window, a button to hang below, or the row of a parent menu to stand beside. */
export type Anchor = Point | { below: Element; align: "left" | "right" } | { beside: Element };

interface Size {
  width: number;
  height: number;
}

function preferredCorner(anchor: Anchor, size: Size): Point {
  if ("below" in anchor) {
    const button = anchor.below.getBoundingClientRect();
    const x = anchor.align === "left" ? button.left : button.right - size.width;
    return { x, y: button.bottom + BUTTON_GAP };
  }
  if ("beside" in anchor) {
    const row = anchor.beside.getBoundingClientRect();
    const roomRight = innerWidth - WINDOW_MARGIN - (row.right + 2);
    const roomLeft = row.left - 2 - WINDOW_MARGIN;
    // Where it fits on neither side, the side with more room hides less of its parent.
    const right = size.width <= roomRight || roomRight >= roomLeft;
    return { x: right ? row.right + 2 : row.left - 2 - size.width, y: row.top - 6 };
  }
  return anchor;
}

/** The top left corner of a pop-up of `size` at `anchor`, kept inside the window. */
export function placeAt(anchor: Anchor, size: Size): Point {
  const { x, y } = preferredCorner(anchor, size);
  return {
    x: clamp(x, WINDOW_MARGIN, innerWidth - size.width - WINDOW_MARGIN),
    y: clamp(y, WINDOW_MARGIN, innerHeight - size.height - WINDOW_MARGIN),
  };
}

/** Lifts `element` above everything, out of reach of its ancestors' clipping, and places it. */
export function popUp(element: HTMLElement, anchor: Anchor): void {
  Object.assign(element.style, { position: "fixed", inset: "0 auto auto 0", margin: "0" });
  if ("showPopover" in HTMLElement.prototype) {
    element.popover = "manual";
    element.togglePopover(true);
  }
  const { x, y } = placeAt(anchor, element.getBoundingClientRect());
  Object.assign(element.style, { left: `${Math.round(x)}px`, top: `${Math.round(y)}px` });
}
