import { EditorSelection, type Extension } from "@codemirror/state";
import { ViewPlugin, type EditorView } from "@codemirror/view";

function isOnMargin(view: EditorView, { target, clientX, clientY }: MouseEvent): boolean {
  const scroller = view.scrollDOM;
  if (target !== scroller)
    return target instanceof Element && target.closest(".cm-layer")?.parentElement === scroller;
  const { left, top } = scroller.getBoundingClientRect();
  const onScrollbar =
    clientX - left > scroller.clientWidth || clientY - top > scroller.clientHeight;
  return !onScrollbar;
}

function positionFor(view: EditorView, { clientX: x, clientY: y }: MouseEvent): number {
  const height = y - view.documentTop;
  const { length } = view.state.doc;
  if (height < 0) return 0;
  if (height > view.lineBlockAt(length).bottom) return length;
  // Clamped to the text, a click beside a wrapped line lands on the row that was clicked.
  const { left, right } = view.contentDOM.getBoundingClientRect();
  return view.posAtCoords({ x: Math.min(Math.max(x, left + 1), right - 1), y }, false);
}

function placeCursor(view: EditorView, event: MouseEvent): void {
  if (
    event.button !== 0 ||
    event.ctrlKey ||
    event.metaKey ||
    event.altKey ||
    !isOnMargin(view, event)
  )
    return;
  event.preventDefault();
  const head = positionFor(view, event);
  const anchor = event.shiftKey ? view.state.selection.main.anchor : head;
  view.dispatch({ selection: EditorSelection.single(anchor, head), userEvent: "select.pointer" });
  view.focus();
}

/** A click beside, above or below the text puts the cursor at the nearest place. */
export const marginClick: Extension = ViewPlugin.define((view) => {
  const onMouseDown = (event: MouseEvent) => placeCursor(view, event);
  view.scrollDOM.addEventListener("mousedown", onMouseDown);
  return { destroy: () => view.scrollDOM.removeEventListener("mousedown", onMouseDown) };
});
