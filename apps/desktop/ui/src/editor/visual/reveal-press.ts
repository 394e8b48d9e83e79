/** A drawn piece that gives its source back when it is pressed. */
import type { EditorView } from "@codemirror/view";

/** Puts the cursor at `position` when the drawn element is pressed. */
export function revealOnPress(
  view: EditorView,
  root: HTMLElement,
  position: (view: EditorView) => number,
): void {
  root.addEventListener("mousedown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    view.dispatch({ selection: { anchor: position(view) }, userEvent: "select.pointer" });
    view.focus();
  });
}
