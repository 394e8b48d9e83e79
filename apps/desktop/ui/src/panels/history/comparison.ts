import { count } from "@/kit/format";
import { diffLines, foldUnchanged, splitLines, type DiffGap, type DiffRow } from "@/kit/line-diff";

const LIMITS = { maxLines: 20_000, maxEdits: 2000 };
const CONTEXT_LINES = 3;

export interface Comparison {
  summary: string;
  /** Empty when there are no changed lines to show. */
  rows: (DiffRow | DiffGap)[];
}

/** What has happened to `version` since, to make it `current`. */
export function compare(version: string, current: string): Comparison {
  if (version === current) return { summary: "Same as the current text.", rows: [] };
  const rows = diffLines(splitLines(version), splitLines(current), LIMITS);
  if (!rows) return { summary: "Too large to compare line by line.", rows: [] };
  const changes = (["added", "removed"] as const).flatMap((kind) => {
    const lines = rows.filter((row) => row.kind === kind).length;
    return lines > 0 ? `${count(lines, "line")} ${kind}` : [];
  });
  if (changes.length === 0) return { summary: "Only the line endings differ.", rows: [] };
  return {
    summary: `Since this version: ${changes.join(", ")}.`,
    rows: foldUnchanged(rows, CONTEXT_LINES),
  };
}
