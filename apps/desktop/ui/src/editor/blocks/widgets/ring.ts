/** The controls of a widget form a ring that Tab goes through, and leaves for the text. */
import type { EditorView } from "@codemirror/view";
import { focusableElements, isComposing, isTab } from "@/kit/focus-trap";

const KEYBOARD = "cm-block-keyboard";

function focusControl(root: HTMLElement, pick: (controls: HTMLElement[]) => number): boolean {
  // Some controls show only for the pointer or the keyboard.
  root.classList.add(KEYBOARD);
  const controls = focusableElements(root);
  const control = controls[pick(controls)] as HTMLElement | undefined;
  control?.focus();
  control?.scrollIntoView({ block: "nearest" });
  root.classList.toggle(KEYBOARD, control !== undefined);
  return control !== undefined;
}

/** Focuses the widget's first or last control; false when it has none. */
export function enterRing(root: HTMLElement, atEnd = false): boolean {
  return focusControl(root, (controls) => (atEnd ? controls.length - 1 : 0));
}

/** Focuses `control`, one of the widget's controls; false when it can't take the focus. */
export function focusInRing(root: HTMLElement, control: HTMLElement): boolean {
  return focusControl(root, (controls) => controls.indexOf(control));
}

export function ringKeys(root: HTMLElement, view: EditorView): void {
  root.addEventListener("keydown", (event) => {
    const target = event.target as HTMLElement;
    const inInnerEditor = target.closest(".cm-editor") !== view.dom;
    if (event.defaultPrevented || isComposing(event) || inInnerEditor) return;
    if (!isTab(event) && event.key !== "Escape") return;
    event.preventDefault();
    const step = event.shiftKey ? -1 : 1;
    const moved = isTab(event) && focusControl(root, (all) => all.indexOf(target) + step);
    if (!moved) view.focus();
  });
  root.addEventListener("focusout", ({ relatedTarget }) => {
    if (!root.contains(relatedTarget as Node | null)) root.classList.remove(KEYBOARD);
  });
}
