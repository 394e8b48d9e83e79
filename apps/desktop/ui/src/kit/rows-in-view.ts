/**
 * The rows of a list of rows of one height that are worth drawing: those in view and `around` more
 * on each side, from `first` up to but not including `end`.
 */
export function rowsInView(
  count: number,
  scrollTop: number,
  height: number,
  rowHeight: number,
  around: number,
): { first: number; end: number } {
  const first = Math.min(count, Math.max(0, Math.floor(scrollTop / rowHeight) - around));
  const end = Math.min(count, Math.ceil((scrollTop + height) / rowHeight) + around);
  return { first, end: Math.max(first, end) };
}
