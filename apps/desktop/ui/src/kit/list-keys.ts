const ARROWS = {
  vertical: { previous: ["ArrowUp"], next: ["ArrowDown"] },
  horizontal: { previous: ["ArrowLeft"], next: ["ArrowRight"] },
  /** For a group laid out either way: Left and Up go back, Right and Down go on. */
  both: { previous: ["ArrowLeft", "ArrowUp"], next: ["ArrowRight", "ArrowDown"] },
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
  if (ARROWS[direction].next.includes(key)) return (index + 1) % length;
  if (ARROWS[direction].previous.includes(key)) return index <= 0 ? length - 1 : index - 1;
  if (key === "Home") return 0;
  return key === "End" ? length - 1 : null;
}

/**
 * As `indexAfterKey`, but lands only on entries that `usable` accepts: the arrows pass over the
 * others and Home and End go to the first and last usable one. Null when none is usable.
 */
export function usableIndexAfterKey(
  key: string,
  index: number,
  usable: readonly boolean[],
  direction: keyof typeof ARROWS = "vertical",
): number | null {
  const { length } = usable;
  if (!usable.includes(true)) return null;
  if (key === "Home") return usable.indexOf(true);
  if (key === "End") return usable.lastIndexOf(true);
  let next = indexAfterKey(key, index, length, direction);
  for (let tries = 1; next !== null && !usable[next] && tries < length; tries++) {
    next = indexAfterKey(key, next, length, direction);
  }
  return next;
}
