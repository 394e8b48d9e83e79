import { readGeneratedRegions } from "../generated-regions";
import { commandNameAt, skipBlanks, skipSpace } from "../scan/characters";
import { findBeginDocument } from "../scan/document";
import { countWrittenLines, lineEnd, lineStart } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { type ControlSequence, Scanner } from "../scan/scanner";
import type { PackageCommand, Preamble } from "./model";
import { readClassAt, readMacroAt, readPackageCommandAt } from "./read-entries";

function addPackageCommand(model: Preamble, entry: PackageCommand) {
  const command = model.commands.push(entry) - 1;
  const options = entry.options ? model.source.slice(entry.options.from, entry.options.to) : "";
  entry.names.items.forEach(({ from, to, value: name }, index) => {
    const { managed } = entry;
    model.packages.push({ from, to, name, options: options.trim(), command, index, managed });
  });
}

/** Adds the entry that starts at `start` to the model and answers it. */
function addEntry(model: Preamble, scanner: Scanner, start: ControlSequence, managed: boolean) {
  const documentClass = !model.documentClass && readClassAt(scanner, start, managed);
  if (documentClass) return (model.documentClass = documentClass);
  const command = readPackageCommandAt(scanner, start, managed);
  if (command) addPackageCommand(model, command);
  const macro = managed ? null : readMacroAt(scanner, start);
  if (macro) model.macros.push(macro);
  return command ?? macro;
}

/** The end of the line at `from`, or of the line on which the groups opened there are closed. */
function endOfOtherText(scanner: Scanner, from: number): number {
  const { code } = scanner;
  if (commandNameAt(code, from) === "makeatletter") {
    const closing = code.indexOf("\\makeatother", from);
    return closing < 0 ? code.length : lineEnd(code, closing);
  }
  let position = from;
  for (; position < code.length && code[position] !== "\n"; position++) {
    if (code[position] === "\\" && code[position + 1] !== "\n") position++;
    else if (code[position] === "{") position = scanner.close(position);
    if (position < 0) return code.length;
  }
  return Math.min(position, code.length);
}

/** Reads the user's text from `from` to the end of the scanner's. */
function readOwnText(model: Preamble, scanner: Scanner, from: number) {
  const { text } = scanner;
  const runs: Range[] = [];
  let openRun: Range | null = null;
  for (let at = skipSpace(text, from); at < text.length; at = skipSpace(text, at)) {
    const start = text[at] === "\\" ? scanner.nextControlSequence(at) : null;
    const entry = start && addEntry(model, scanner, start, false);
    if (entry) {
      openRun = null;
      at = text[skipBlanks(text, entry.to)] === "%" ? lineEnd(text, entry.to) : entry.to;
    } else {
      if (!openRun) runs.push((openRun = { from: at, to: at }));
      at = openRun.to = endOfOtherText(scanner, at);
    }
  }
  for (const run of runs) {
    const content = text.slice(run.from, run.to).trimEnd();
    const lines = countWrittenLines(content);
    model.other.push({ from: run.from, to: run.from + content.length, text: content, lines });
  }
}

/** The model of a text that is all preamble, such as the answer of an editing operation. */
export function parsePreamble(source: string): Preamble {
  const region = readGeneratedRegions(source).find(({ kind }) => kind === "PREAMBLE");
  const model: Preamble = {
    source,
    end: source.length,
    documentClass: null,
    commands: [],
    packages: [],
    macros: [],
    other: [],
    managed: region ? { from: region.from, to: region.to, presetId: region.presetId } : null,
  };
  // Cutting the text keeps an unclosed entry from running into the region.
  readOwnText(model, new Scanner(source.slice(0, region?.from)), 0);
  if (!region) return model;

  const scanner = new Scanner(source);
  let next = scanner.nextControlSequence(region.body.from);
  for (; next && next.from < region.to; next = scanner.nextControlSequence(next.to)) {
    addEntry(model, scanner, next, true);
  }
  readOwnText(model, scanner, region.to);
  return model;
}

/** The model of the lines before `\begin{document}`; null when there are none. */
export function readPreamble(text: string): Preamble | null {
  const begin = findBeginDocument(text);
  const end = begin ? lineStart(text, begin.from) : 0;
  return end > 0 ? parsePreamble(text.slice(0, end)) : null;
}
