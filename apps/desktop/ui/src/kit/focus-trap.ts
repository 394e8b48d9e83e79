const FOCUSABLE =
  'a[href], button, input, select, textarea, summary, math-field, [contenteditable="true"], [tabindex]';

/** The elements inside `root` that Tab visits, in order. */
export function focusableElements(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) =>
      !element.matches(':disabled, [tabindex="-1"]') && element.getClientRects().length > 0,
  );
}

/** WebKitGTK reports the key of Shift+Tab as "Unidentified". */
export function isTab(event: KeyboardEvent): boolean {
  return event.key === "Tab" || event.code === "Tab";
}

/** True for a key that belongs to an input method, including the Enter that ends a composition. */
export function isComposing(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}

const traps: HTMLElement[] = [];

const refocusers = new WeakMap<Element, () => void>();

/**
 * Has `focus` give `element` the focus back when a trap that took it from there ends. A bare
 * `focus()` of an editable element puts its caret at the start, and an editor that undoes that
 * only for a short while after the focus would, on a busy computer, keep the caret there.
 */
export function refocusWith(element: Element, focus: () => void): void {
  refocusers.set(element, focus);
}

/**
 * Keeps the focus inside `root` until the returned function is called, which hands it back.
 * The focus starts on the element marked `data-autofocus`, else on `root`. Only the newest trap
 * acts, so dialogs can stack.
 */
export function trapFocus(root: HTMLElement): () => void {
  const before = document.activeElement;
  const isNewest = () => holdsFocusTrap(root);

  function cycle(event: KeyboardEvent) {
    if (!isTab(event) || event.defaultPrevented || !isNewest()) return;
    const elements = focusableElements(root);
    const [entry, exit] = event.shiftKey
      ? [elements.at(-1), elements[0]]
      : [elements[0], elements.at(-1)];
    const active = document.activeElement;
    if (exit && active !== exit && active !== root && root.contains(active)) return;
    event.preventDefault();
    entry?.focus();
  }

  function recall(event: FocusEvent) {
    if (!isNewest() || root.contains(event.target as Node)) return;
    (focusableElements(root)[0] ?? root).focus();
  }

  traps.push(root);
  if (!root.contains(before)) (root.querySelector<HTMLElement>("[data-autofocus]") ?? root).focus();
  document.addEventListener("keydown", cycle);
  document.addEventListener("focusin", recall);

  return () => {
    traps.splice(traps.indexOf(root), 1);
    document.removeEventListener("keydown", cycle);
    document.removeEventListener("focusin", recall);
    const active = document.activeElement;
    const focusIsFree = active === document.body || root.contains(active);
    if (!focusIsFree || !(before instanceof HTMLElement)) return;
    const refocus = refocusers.get(before);
    if (refocus) refocus();
    else before.focus({ preventScroll: true });
  };
}

/** Whether `root` is the trap on top of all others. */
export function holdsFocusTrap(root: HTMLElement): boolean {
  return traps.at(-1) === root;
}
