/**
 * Follows a press to its release with mouse events on the window, so the moves and the release
 * arrive wherever the pointer goes.
 *
 * Mouse events rather than pointer events: after a context menu opened by a right press, the web
 * view never sends that button's release, and counts every later press as a second button, for
 * which no pointer press arrives.
 */
export function followPress(
  move: (event: MouseEvent) => void,
  release: (event: MouseEvent) => void,
): void {
  const up = (event: MouseEvent) => {
    removeEventListener("mousemove", move, true);
    removeEventListener("mouseup", up, true);
    release(event);
  };
  addEventListener("mousemove", move, true);
  addEventListener("mouseup", up, true);
}
