/** The labels of the preamble's custom code. */
import type { Range } from "@/latex/scan/ranges";

export function runsLabel(lines: number): string {
  return lines === 1 ? "1 line of custom code" : `${lines} lines of custom code`;
}

/** "Line 4" or "Lines 4 to 6": where the run stands in the preamble. */
export function lineLabel(source: string, { from, to }: Range): string {
  const lineAt = (position: number) => source.slice(0, position).split("\n").length;
  const [first, last] = [lineAt(from), lineAt(Math.max(from, to - 1))];
  return first === last ? `Line ${first}` : `Lines ${first} to ${last}`;
}
