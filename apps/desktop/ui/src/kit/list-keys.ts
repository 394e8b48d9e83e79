const ARROWS = {
  vertical: { previous: "ArrowUp", next: "ArrowDown" },
  horizontal: { previous: "ArrowLeft", next: "ArrowRight" },
};

/**
 * Where a key leads in a list of `length` entries: the arrows wrap around, Home and End jump.
 * `index` is -1 when nothing is current. Null for any other key and for an empty list.
 */
export function indexAfterKey(
  key: string,
  index: number,
  length: number,
  direction: keyof typeof ARROWS = "vertical",
): number | null {
  if (length === 0) return null;
  if (key === ARROWS[direction].next) return (index + 1) % length;
  if (key === ARROWS[direction].previous) return index <= 0 ? length - 1 : index - 1;
  if (key === "Home") return 0;
  return key === "End" ? length - 1 : null;
}
