/**
 * How many insertions, deletions, substitutions and swaps of neighbours turn `a` into `b` (optimal
 * string alignment). Gives up with `bound + 1` as soon as the answer must be above `bound`.
 */
export function typingDistance(a: string, b: string, bound: number): number {
  if (Math.abs(a.length - b.length) > bound) return bound + 1;
  let twoAbove: number[] = [];
  let above: number[] = [];
  for (let j = 0; j <= b.length; j++) above.push(j);

  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    for (let j = 1; j <= b.length; j++) {
      const substitution = above[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1);
      const swapped = i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1];
      const swap = swapped ? twoAbove[j - 2] + 1 : Infinity;
      row.push(Math.min(above[j] + 1, row[j - 1] + 1, substitution, swap));
    }
    if (row.every((distance) => distance > bound)) return bound + 1;
    twoAbove = above;
    above = row;
  }
  return above[b.length];
}
