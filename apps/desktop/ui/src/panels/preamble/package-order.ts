/** Where a package chip goes when it is moved by keys or dragged. */

/** The neighbouring place, or null at either end. */
export function moveTarget(place: number, step: 1 | -1, length: number): number | null {
  const target = place + step;
  return target >= 0 && target < length ? target : null;
}

interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * The place a dragged chip would land, from 0 to `boxes.length`: before the first chip on a
 * lower line, before the chip under the pointer when it is in that chip's left half, else last.
 */
export function dropPlace(boxes: readonly Box[], x: number, y: number): number {
  for (const [index, box] of boxes.entries()) {
    if (box.top > y + 3) return index;
    const under = y >= box.top && y <= box.top + box.height && x >= box.left;
    if (under && x <= box.left + box.width) return x < box.left + box.width / 2 ? index : index + 1;
  }
  return boxes.length;
}
