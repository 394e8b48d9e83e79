// What the wheel and the zoom controls do to the view of the canvas or of the graph.

/** The view that the zoom controls move: the graph's in the graph view, the canvas's otherwise. */
export interface Zooming {
  zoomBy(factor: number, around?: { x: number; y: number }): void;
  actualSize(): void;
  showEverything(): void;
}

export const ZOOM_IN = 1.25;
export const ZOOM_OUT = 0.8;

/** The units of a wheel's `deltaMode`, as `WheelEvent` names them. */
export const DELTA_LINE = 1;
export const DELTA_PAGE = 2;
/** Pixels per line, for a wheel that counts in lines. */
const LINE = 16;
const ZOOM_PER_PIXEL = 0.01;

export type WheelMove = { zoomBy: number } | { panBy: { x: number; y: number } };

/** A wheel with Ctrl zooms about the pointer; without, it pans. `page` is the view's height. */
export function wheelMove(
  event: Pick<WheelEvent, "deltaMode" | "deltaX" | "deltaY" | "ctrlKey">,
  page: number,
): WheelMove {
  const scale = event.deltaMode === DELTA_LINE ? LINE : event.deltaMode === DELTA_PAGE ? page : 1;
  if (event.ctrlKey) return { zoomBy: Math.exp(-event.deltaY * scale * ZOOM_PER_PIXEL) };
  return { panBy: { x: -event.deltaX * scale, y: -event.deltaY * scale } };
}

/** The graph's zoom chords, which the canvas's keys handle for the canvas. Tells if it was one. */
export function graphZoomKey(graph: Zooming, event: KeyboardEvent): boolean {
  if (!(event.ctrlKey || event.metaKey)) return false;
  if (event.key === "=" || event.key === "+") graph.zoomBy(ZOOM_IN);
  else if (event.key === "-") graph.zoomBy(ZOOM_OUT);
  else if (event.key === "0") graph.showEverything();
  else if (event.key === "1") graph.actualSize();
  else return false;
  return true;
}
