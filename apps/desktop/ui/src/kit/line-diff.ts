/** One line of a comparison. Line numbers start at 1. */
export interface DiffRow {
  kind: "same" | "added" | "removed";
  text: string;
  /** Null for an added line. */
  oldLine: number | null;
  /** Null for a removed line. */
  newLine: number | null;
}

/** A run of unchanged lines that is not shown. */
export interface DiffGap {
  kind: "gap";
  count: number;
}

/** Beyond either limit two texts are too large to compare. */
export interface DiffLimits {
  /** Lines on either side. */
  maxLines: number;
  /** Added and removed lines together. */
  maxEdits: number;
}

/** Splits at "\n" or "\r\n". A final line break starts no further line. */
export function splitLines(text: string): string[] {
  const lines = text.split(/\r?\n/);
  if (lines.at(-1) === "") lines.pop();
  return lines;
}

/** A shortest way from `before` to `after`, line by line; null when it passes the limits. */
export function diffLines(
  before: readonly string[],
  after: readonly string[],
  { maxLines, maxEdits }: DiffLimits,
): DiffRow[] | null {
  if (before.length > maxLines || after.length > maxLines) return null;
  const shortest = Math.min(before.length, after.length);
  let head = 0;
  while (head < shortest && before[head] === after[head]) head++;
  let tail = 0;
  while (head + tail < shortest && before.at(-1 - tail) === after.at(-1 - tail)) tail++;

  const numbered = lineNumbering();
  const middle = (lines: readonly string[]) => numbered(lines.slice(head, lines.length - tail));
  const script = editScript(middle(before), middle(after), maxEdits);
  if (!script) return null;

  const unchanged = (count: number) => Array<Step>(count).fill("same");
  let oldLine = 0;
  let newLine = 0;
  return unchanged(head)
    .concat(script, unchanged(tail))
    .map((kind) => ({
      kind,
      text: kind === "added" ? after[newLine] : before[oldLine],
      oldLine: kind === "added" ? null : ++oldLine,
      newLine: kind === "removed" ? null : ++newLine,
    }));
}

/** Keeps the changed rows and `context` rows around each; every other run becomes one gap. */
export function foldUnchanged(rows: readonly DiffRow[], context: number): (DiffRow | DiffGap)[] {
  const shown = new Uint8Array(rows.length);
  rows.forEach((row, index) => {
    if (row.kind !== "same") shown.fill(1, Math.max(0, index - context), index + context + 1);
  });
  const folded: (DiffRow | DiffGap)[] = [];
  rows.forEach((row, index) => {
    const last = folded.at(-1);
    if (shown[index]) folded.push(row);
    else if (last?.kind === "gap") last.count++;
    else folded.push({ kind: "gap", count: 1 });
  });
  return folded;
}

type Step = DiffRow["kind"];

/** Gives equal lines equal numbers, which compare faster than their texts. */
function lineNumbering(): (lines: string[]) => Int32Array {
  const numbers = new Map<string, number>();
  return (lines) =>
    Int32Array.from(lines, (line) => {
      if (!numbers.has(line)) numbers.set(line, numbers.size);
      return numbers.get(line)!;
    });
}

/**
 * Myers' greedy algorithm. After `edits` edits a path lies on one of `edits + 1` diagonals, whose
 * slots are counted from the lowest. The trace keeps one bit per slot and round (whether an
 * insertion led there), so 20,000 edits cost 25 MB where keeping the positions would cost 800.
 */
function editScript(a: Int32Array, b: Int32Array, maxEdits: number): Step[] | null {
  const rounds = Math.min(maxEdits, a.length + b.length);
  const insertions: Uint8Array[] = [];
  let previous = new Int32Array(rounds + 1);
  let reached = new Int32Array(rounds + 1);
  for (let edits = 0; edits <= rounds; edits++) {
    const bits = new Uint8Array((edits >> 3) + 1);
    insertions.push(bits);
    for (let slot = 0; slot <= edits; slot++) {
      const inserted = slot === 0 || (slot < edits && previous[slot - 1] < previous[slot]);
      if (inserted) bits[slot >> 3] |= 1 << (slot & 7);
      let x = inserted ? previous[slot] : previous[slot - 1] + 1;
      let y = x - (2 * slot - edits);
      while (x < a.length && y < b.length && a[x] === b[y]) {
        x++;
        y++;
      }
      if (x >= a.length && y >= b.length) return replay(a, b, traceBack(insertions, slot));
      reached[slot] = x;
    }
    [previous, reached] = [reached, previous];
  }
  return null;
}

/** The edits, in order, of the path that ends in `slot` of the last round. */
function traceBack(insertions: Uint8Array[], slot: number): Step[] {
  const edits: Step[] = [];
  for (let round = insertions.length - 1; round > 0; round--) {
    const inserted = insertions[round][slot >> 3] & (1 << (slot & 7));
    edits.push(inserted ? "added" : "removed");
    if (!inserted) slot--;
  }
  return edits.reverse();
}

/** Fills in the unchanged lines: a greedy path follows every match between two edits. */
function replay(a: Int32Array, b: Int32Array, edits: Step[]): Step[] {
  const steps: Step[] = [];
  let x = 0;
  let y = 0;
  const followMatches = () => {
    for (; x < a.length && y < b.length && a[x] === b[y]; x++, y++) steps.push("same");
  };
  for (const edit of edits) {
    followMatches();
    steps.push(edit);
    if (edit === "added") y++;
    else x++;
  }
  followMatches();
  return steps;
}
