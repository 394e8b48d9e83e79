import { gentleScrolling } from "@/kit/motion";
import { MARGIN, type Area } from "./column";

const STEP = 48;

export function viewOf(container: HTMLElement): Area {
  const { scrollLeft: x, scrollTop: y, clientWidth: width, clientHeight: height } = container;
  return { x, y, width, height };
}

/** Brings the place of a source line into view, unless all of it is visible. */
export function scrollToLines(container: HTMLElement, lines: Area): void {
  const view = viewOf(container);
  if (fitsVertically(lines, view, 0)) return;
  container.scrollTo({ top: readingTop(lines, view), behavior: gentleScrolling() });
}

/** Brings a search match clear of the view's edges. A far one is jumped to. */
export function scrollToMatch(container: HTMLElement, match: Area): void {
  const view = viewOf(container);
  const top = fitsVertically(match, view, MARGIN) ? view.y : readingTop(match, view);
  const sticksOut = match.x < view.x || match.x + match.width > view.x + view.width;
  const left = sticksOut ? Math.max(match.x - STEP, 0) : view.x;
  const isFar = Math.abs(top - view.y) > 2 * view.height;
  container.scrollTo({ top, left, behavior: isFar ? "instant" : gentleScrolling() });
}

export function scrollByKey(container: HTMLElement, event: KeyboardEvent): void {
  if (event.target !== container || event.ctrlKey || event.altKey || event.metaKey) return;
  const screenful = Math.max(container.clientHeight - STEP, STEP);
  const turn = (by: number) => ({ top: by * screenful, behavior: gentleScrolling() });
  const moves: Partial<Record<string, ScrollToOptions>> = {
    ArrowDown: { top: STEP },
    ArrowUp: { top: -STEP },
    ArrowRight: { left: STEP },
    ArrowLeft: { left: -STEP },
    PageDown: turn(1),
    PageUp: turn(-1),
    " ": turn(event.shiftKey ? -1 : 1),
    Home: { top: -container.scrollHeight },
    End: { top: container.scrollHeight },
  };
  const move = moves[event.key];
  if (!move) return;
  event.preventDefault();
  container.scrollBy(move);
}

function fitsVertically(area: Area, view: Area, clearance: number): boolean {
  return area.y >= view.y + clearance && area.y + area.height <= view.y + view.height - clearance;
}

/** The scroll position that puts `area` a third of the way down, where the eye rests. */
function readingTop(area: Area, view: Area): number {
  return Math.max(area.y - view.height / 3, 0);
}
