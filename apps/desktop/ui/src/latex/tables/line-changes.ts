import type { Change } from "../scan/changes";

/** The lines of `text`, each with the line break after it; the last one gets one too. */
function terminatedLines(text: string): string[] {
  return `${text}\n`.split(/(?<=\n)/);
}

/**
 * The changes that turn `before`, standing at `from`, into `after`, touching only the lines that
 * differ: line by line when both have as many lines, else one change over the differing middle.
 */
export function lineChanges(from: number, before: string, after: string): Change[] {
  const old = terminatedLines(before);
  const next = terminatedLines(after);
  const starts: number[] = [];
  let position = from;
  for (const line of old) {
    starts.push(position);
    position += line.length;
  }
  if (old.length === next.length) {
    return old.flatMap((line, index) =>
      line === next[index]
        ? []
        : [
            {
              from: starts[index],
              to: starts[index] + line.length - 1,
              insert: next[index].slice(0, -1),
            },
          ],
    );
  }
  let head = 0;
  while (head < old.length && head < next.length && old[head] === next[head]) head++;
  let tail = 0;
  while (
    tail < old.length - head &&
    tail < next.length - head &&
    old[old.length - 1 - tail] === next[next.length - 1 - tail]
  ) {
    tail++;
  }
  const end = position - 1;
  // Lines added after the last: each needs the line break before it.
  if (head === old.length) {
    return [{ from: end, to: end, insert: `\n${next.slice(head).join("").slice(0, -1)}` }];
  }
  let changeFrom = starts[head];
  let changeTo = starts[old.length - tail] ?? position;
  let insert = next.slice(head, next.length - tail).join("");
  // Neither text has the line break that was added after its last line. Last lines that go
  // take the line break before them along.
  if (tail === 0) {
    changeTo -= 1;
    if (insert) insert = insert.slice(0, -1);
    else if (changeFrom > from) changeFrom -= 1;
  }
  return [{ from: changeFrom, to: changeTo, insert }];
}
