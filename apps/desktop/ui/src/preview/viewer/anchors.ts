import { clamp } from "@/kit/numbers";
import { MARGIN, type Area, type Column, type Point } from "./column";

/** Keeps the reader's place when the layout changes: answers where `view` belongs in `next`. */
export type Anchor = (previous: Column, next: Column, view: Area) => Point;

/** What is at the top of the view stays there. */
export const keepTop: Anchor = (previous, next, view) => ({
  x: previous.scale === next.scale ? view.x : centred(next, view),
  y: carry(view, previous, next).y,
});

/** The page in the middle of the view comes to its top. */
export const showWholePage: Anchor = (previous, next, view) => ({
  x: centred(next, view),
  y: counterpart(previous.pageAt(view.y + view.height / 2), next).y - MARGIN,
});

export const keepCentre: Anchor = (previous, next, view) =>
  keepPoint({ x: view.x + view.width / 2, y: view.y + view.height / 2 })(previous, next, view);

/** A point of the content stays where it is on the screen. */
export function keepPoint(point: Point): Anchor {
  return (previous, next, view) => {
    const carried = carry(point, previous, next);
    return { x: view.x + carried.x - point.x, y: view.y + carried.y - point.y };
  };
}

export function centred(column: Column, view: Area): number {
  return (column.width - view.width) / 2;
}

/** The same spot of the same page in another layout. Margins and gaps don't scale. */
function carry(point: Point, previous: Column, next: Column): Point {
  const index = previous.pageAt(point.y);
  const from = previous.pages[index];
  const to = counterpart(index, next);
  const down = point.y - from.y;
  const onPage = clamp(down, 0, from.height);
  return {
    x: to.x + ((point.x - from.x) / from.width) * to.width,
    y: to.y + (onPage / from.height) * to.height + (down - onPage),
  };
}

/** The last page stands in for those that a rebuild removed. */
function counterpart(index: number, next: Column): Area {
  return next.pages[Math.min(index, next.pages.length - 1)];
}
