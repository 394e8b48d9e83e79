// The halving search over a sorted list.

/**
 * The first index in `start..end` at which `test(list[index], key, index)` holds, or `end` where it
 * holds nowhere. The test must fail up to some index and hold from there on, as "starts at or
 * after `key`" does on a list sorted by where its values start.
 *
 * The key goes to the test rather than into a closure, so that a test made once serves every
 * search and a search, which the editor makes on every keystroke, allocates nothing.
 */
export function firstIndex<Value, Key>(
  list: ArrayLike<Value>,
  test: (value: Value, key: Key, index: number) => boolean,
  key: Key,
  start = 0,
  end = list.length,
): number {
  let low = start;
  let high = end;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (test(list[middle], key, middle)) high = middle;
    else low = middle + 1;
  }
  return low;
}
