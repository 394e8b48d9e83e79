/** Finding the `tikzpicture` that a cursor or a selection means. */
import type { Range } from "../scan/ranges";

const BEGIN = "\\begin{tikzpicture}";
const END = "\\end{tikzpicture}";
const BLANKS_SKIPPED = 200;

function pictures(text: string): Range[] {
  const found: Range[] = [];
  for (let start = text.indexOf(BEGIN); start >= 0; start = text.indexOf(BEGIN, start + 1)) {
    const end = text.indexOf(END, start);
    if (end < 0) break;
    found.push({ from: start, to: end + END.length });
  }
  return found;
}

/** The picture around the cursor (past up to 200 blanks), else the first that starts within the selection. */
export function findPicture(text: string, from: number, to: number): Range | null {
  let cursor = from;
  while (cursor < text.length && cursor - from < BLANKS_SKIPPED && /\s/.test(text[cursor]))
    cursor++;
  const all = pictures(text);
  return (
    all.find((picture) => picture.from <= cursor && cursor <= picture.to) ??
    all.find((picture) => from <= picture.from && picture.from < to) ??
    null
  );
}
