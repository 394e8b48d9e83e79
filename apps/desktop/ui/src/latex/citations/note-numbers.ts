import { nameSet } from "../scan/characters";
import { findBeginDocument } from "../scan/document";
import { firstRangeAfter } from "../scan/ranges";
import { Scanner } from "../scan/scanner";

/** In a notes style, each of these makes a footnote. */
const NOTE_COMMANDS = nameSet(
  "footnote footcite footcitetext autocite cite citep citet parencite textcite smartcite supercite",
);

/** A fast lookup from a position in `text` to the number of a footnote that starts there. */
export function noteNumbers(text: string): (position: number) => number {
  const scanner = new Scanner(text);
  const body = { from: findBeginDocument(scanner)?.to ?? 0, to: text.length };
  const commands = [...scanner.commands(NOTE_COMMANDS, "", body)];
  const backslashes = commands.map(({ from }) => ({ from, to: from + 1 }));
  return (position) => firstRangeAfter(backslashes, position) + 1;
}
