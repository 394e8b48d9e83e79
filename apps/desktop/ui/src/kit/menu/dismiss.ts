/**
 * Calls `close` on a press outside `elements`, on a resize and when the window loses the focus,
 * until the returned function is called.
 */
export function closeWhenLeft(elements: readonly Element[], close: () => void): () => void {
  function onPress(event: PointerEvent) {
    if (!elements.some((element) => element.contains(event.target as Node))) close();
  }
  const onLeave = () => close();
  addEventListener("pointerdown", onPress, true);
  addEventListener("resize", onLeave);
  addEventListener("blur", onLeave);
  return () => {
    removeEventListener("pointerdown", onPress, true);
    removeEventListener("resize", onLeave);
    removeEventListener("blur", onLeave);
  };
}
