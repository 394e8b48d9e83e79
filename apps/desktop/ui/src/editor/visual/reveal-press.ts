/** A drawn piece that gives its source back when it is pressed. */
import type { EditorView } from "@codemirror/view";
import { revealItem } from "./typed-ranges";

/**
 * Shows the source of the piece of `length` that `root` stands for when it is pressed, with the
 * cursor `offset` into it. `length` is that of the source, since the element may have moved with
 * the text.
 */
export function revealOnPress(view: EditorView, root: HTMLElement, length: number, offset = 1) {
  root.addEventListener("mousedown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const from = view.posAtDOM(root);
    view.dispatch({
      selection: { anchor: from + offset },
      effects: revealItem.of({ from, to: from + length }),
      userEvent: "select.pointer",
    });
    view.focus();
  });
}
