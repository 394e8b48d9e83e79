/** Dragging a grid's row or column by its grip, with a drop line where it would go. */
import { element } from "@/kit/element";
import type { Track } from "./menus";

export interface GripDrag {
  kind: Track;
  /** The row or column whose grip was pressed. */
  index: number;
  /** The grid's root, which holds the drop line. */
  root: HTMLElement;
  /** The grips of that kind as drawn now, each with its index in `data-index`. */
  grips(): HTMLElement[];
  /** A locked table's grips open their menu but don't drag. */
  locked: boolean;
  /** Whether the table lets the row or column move to `target`. */
  allows(target: number): boolean;
  /** A press without a drag. */
  click(): void;
  /** A drag released over `target`, which may be where it started. */
  drop(target: number): void;
}

/** Follows the press `event` on a grip until the button comes up. */
export function dragGrip(event: MouseEvent, drag: GripDrag): void {
  const { kind, index, root } = drag;
  const startX = event.clientX;
  const startY = event.clientY;
  let dragging = false;
  let target = index;
  const line = element("div", `cm-table-drop cm-table-drop-${kind}`);
  const move = (moved: MouseEvent) => {
    const distance = Math.hypot(moved.clientX - startX, moved.clientY - startY);
    if (!dragging && distance <= 4) return;
    if (!dragging && !drag.locked) {
      dragging = true;
      root.append(line);
    }
    if (!dragging) return;
    // A long table draws only some rows: grips go by the index they carry.
    const drawn = drag.grips().map((it) => ({
      index: Number(it.dataset.index),
      box: it.getBoundingClientRect(),
    }));
    const along = kind === "row" ? moved.clientY : moved.clientX;
    const next = drawn.find(({ box }) =>
      kind === "row" ? along < box.top + box.height / 2 : along < box.left + box.width / 2,
    );
    const boundary = next ? next.index : (drawn.at(-1)?.index ?? index) + 1;
    target = boundary > index ? boundary - 1 : boundary;
    line.classList.toggle("cm-table-drop-blocked", target !== index && !drag.allows(target));
    const rootBox = root.getBoundingClientRect();
    const last = drawn.at(-1)?.box;
    const edge = next
      ? kind === "row"
        ? next.box.top
        : next.box.left
      : kind === "row"
        ? (last?.bottom ?? 0)
        : (last?.right ?? 0);
    if (kind === "row") line.style.top = `${edge - rootBox.top}px`;
    else line.style.left = `${edge - rootBox.left}px`;
  };
  const up = () => {
    window.removeEventListener("mousemove", move);
    window.removeEventListener("mouseup", up);
    line.remove();
    if (dragging) drag.drop(target);
    else drag.click();
  };
  window.addEventListener("mousemove", move);
  window.addEventListener("mouseup", up);
}
