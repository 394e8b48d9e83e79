/** The menus that are open now, each by its way of closing. */
const open = new Set<() => void>();

/** Closes every open menu, as for an action that a chord runs while one has the focus. */
export function closeMenus(): void {
  for (const close of [...open]) close();
}

/**
 * Calls `close` on a press outside `elements`, on a resize, when the window loses the focus and on
 * `closeMenus`, until the returned function is called.
 */
export function closeWhenLeft(elements: readonly Element[], close: () => void): () => void {
  function onPress(event: PointerEvent) {
    if (!elements.some((element) => element.contains(event.target as Node))) close();
  }
  const onLeave = () => close();
  addEventListener("pointerdown", onPress, true);
  addEventListener("resize", onLeave);
  addEventListener("blur", onLeave);
  open.add(onLeave);
  return () => {
    open.delete(onLeave);
    removeEventListener("pointerdown", onPress, true);
    removeEventListener("resize", onLeave);
    removeEventListener("blur", onLeave);
  };
}
