import { matchAt, skipBlanks } from "../scan/characters";
import { endsLine, lineAt, lineEnd, startsLine } from "../scan/lines";
import type { Range } from "../scan/ranges";
import type { Argument, Scanner } from "../scan/scanner";
import { typesetSource } from "../syntax/formulas";
import {
  type Block,
  type BlockFamily,
  blockFamily,
  framedBlock,
  newBlock,
  setBody,
  type Span,
  spanOf,
} from "./block";
import { ownLine, ownLines } from "./source-lines";
import { commandsIn, type Construct } from "./structure";

const CAPTIONED: readonly BlockFamily[] = ["figure", "table", "algorithm"];
const FLOAT_LINES = ["label", "centering", "caption"];
const SIMPLE_FIGURE_LINES = [...FLOAT_LINES, "includegraphics"];

const LABEL = /[ \t]*\\label(?=[ \t]*\{)/y;
const CLOSING_BRACES = /[ \t}]*/y;
const ROW_END = /\\(?:\\|(?:tabularnewline|endfirsthead|endhead)(?![a-zA-Z]))/;

interface Opening {
  lines: Range;
  option: Argument | null;
  label: Argument | null;
}

/** The argument that starts on the line of `position`, in one of the `openers` given. */
function argumentOnLine(scanner: Scanner, position: number, openers: string): Argument | null {
  const opener = scanner.text.charAt(skipBlanks(scanner.text, position));
  if (!opener || !openers.includes(opener)) return null;
  return opener === "[" ? scanner.option(position) : scanner.group(position);
}

function openersFor(family: BlockFamily): string {
  if (family === "math") return "";
  if (family === "layout") return "[{";
  return family === "references" || family === "columns" ? "{" : "[";
}

/** Reads `\begin{…}` with what may share its line; null when something else does. */
function readOpening(scanner: Scanner, node: Construct, family: BlockFamily): Opening | null {
  const openers = openersFor(family);
  const first = argumentOnLine(scanner, node.contentFrom, openers);
  let to = first?.to ?? node.contentFrom;
  for (let more = family === "layout" ? first : null; more;) {
    to = more.to;
    more = argumentOnLine(scanner, to, openers);
  }
  const labelCommand = matchAt(LABEL, scanner.text, to);
  const label = labelCommand && scanner.group(to + labelCommand[0].length);
  const opening = { from: node.from, to: label?.to ?? to };
  // The options of a picture often run over several lines.
  const lines = (family === "diagram" ? ownLines : ownLine)(scanner.text, opening);
  const isOption = family === "columns" || (first && scanner.text[first.from] === "[");
  return lines && { lines, option: isOption ? first : null, label };
}

/**
 * Whether the line holds complete commands of `names` and nothing else, as in
 * `\caption{…}\label{…}`.
 */
function isCommandLine(scanner: Scanner, line: Range, names: readonly string[]): boolean {
  const { text } = scanner;
  let from = skipBlanks(text, line.from);
  do {
    const start = text[from] === "\\" ? scanner.nextControlSequence(from) : null;
    if (start?.from !== from || !names.includes(start.name)) return false;
    const command = scanner.command(start, start.name === "centering" ? "" : "om");
    if (command === null || command.to > line.to) return false;
    from = skipBlanks(text, command.to);
  } while (!endsLine(text, from));
  return true;
}

/** Moves label and caption lines from the edges of the body to head and foot. One line stays. */
function trimBody(scanner: Scanner, block: Block): void {
  const captioned = CAPTIONED.includes(block.family);
  const names = captioned ? FLOAT_LINES : ["label"];
  const body = { from: block.bodyFrom, to: block.bodyTo };
  let first = lineAt(scanner.text, body.from);
  while (first.to < body.to && isCommandLine(scanner, first, names)) {
    body.from = first.to + 1;
    first = lineAt(scanner.text, body.from);
  }
  let last = lineAt(scanner.text, body.to);
  while (captioned && last.from > body.from && isCommandLine(scanner, last, names)) {
    body.to = last.from - 1;
    last = lineAt(scanner.text, body.to);
  }
  setBody(block, body);
}

function argumentOf(scanner: Scanner, command: Construct | undefined): Span | null {
  return spanOf(command && scanner.command(command, "om")?.args[0]);
}

function firstArgumentIn(scanner: Scanner, name: string, within: Range): Span | null {
  return spanOf(scanner.first(name, "om", within)?.args[0]);
}

function holdsOnlyCommands({ children }: Construct): boolean {
  return children.every(
    (child) => child.kind === "command" || (child.kind === "group" && holdsOnlyCommands(child)),
  );
}

function isSimpleFigure(scanner: Scanner, node: Construct, block: Block): boolean {
  for (let from = block.beginTo + 1; from < block.endFrom;) {
    const line = { from, to: lineEnd(scanner.text, from) };
    const blank = endsLine(scanner.text, from);
    if (!blank && !isCommandLine(scanner, line, SIMPLE_FIGURE_LINES)) return false;
    from = line.to + 1;
  }
  return holdsOnlyCommands(node);
}

function addGraphic(scanner: Scanner, node: Construct, block: Block): void {
  const graphics = commandsIn(node, "includegraphics");
  const command = graphics.length === 1 ? scanner.command(graphics[0], "om") : null;
  const file = spanOf(command?.args[0]);
  if (!command || !file) return;
  block.graphic = { file, options: spanOf(command.options[0]), command: command.from };
  block.simple = isSimpleFigure(scanner, node, block);
}

function addContent(scanner: Scanner, node: Construct, block: Block): void {
  if (block.family === "math") {
    const lines = { from: block.beginTo + 1, to: block.endFrom - 1 };
    const latex = scanner.text.slice(lines.from, lines.to);
    block.math = typesetSource(block.base, latex);
    if (latex.includes("\\label")) block.label ??= firstArgumentIn(scanner, "label", lines);
  } else if (block.family !== "diagram") {
    block.label ??= argumentOf(scanner, commandsIn(node, "label").at(0));
  }
  if (CAPTIONED.includes(block.family)) {
    block.caption = argumentOf(scanner, commandsIn(node, "caption").at(-1));
  }
  if (block.family === "figure") addGraphic(scanner, node, block);
}

/**
 * The kinds of text that TeX sets apart as well when it shares a line with `\begin` or `\end`:
 * a theorem starts its paragraph with its head, whatever line its text begins on.
 */
const SET_APART: readonly BlockFamily[] = ["abstract", "quote", "center", "theorem"];

/**
 * The block of an abstract, quote, centred text or theorem that shares a line with `\begin` or
 * `\end`, as `\begin{abstract}Text.\end{abstract}`: such a line is body, with the marker in it
 * (and a theorem's name). Null unless the environment has its lines to itself.
 */
function readSetApartInLines(scanner: Scanner, node: Construct, family: BlockFamily): Block | null {
  const { text } = scanner;
  const theorem = family === "theorem";
  const lines = ownLines(text, node);
  const head = theorem ? readOpening(scanner, node, family) : null;
  const opening = theorem ? head?.lines : ownLine(text, { from: node.from, to: node.contentFrom });
  const closing = ownLine(text, { from: node.contentTo, to: node.to });
  if (!lines || (opening && closing)) return null;
  const block = newBlock(family, node.name, lines);
  if (opening) {
    block.beginTo = opening.to;
    block.headTo = opening.to;
    block.bodyFrom = opening.to + 1;
  }
  if (closing) {
    block.bodyTo = closing.from - 1;
    block.footFrom = closing.from;
    block.endFrom = closing.from;
  }
  if (theorem) {
    block.option = spanOf(head ? head.option : argumentOnLine(scanner, node.contentFrom, "["));
    block.label = spanOf(head?.label);
    addContent(scanner, node, block);
  }
  return block;
}

/**
 * The block of an environment whose `\begin` and `\end` have their lines to themselves, or of
 * text set apart written on fewer lines.
 */
export function readEnvironmentBlock(scanner: Scanner, node: Construct): Block | null {
  const family = blockFamily(node.name);
  const opening = family && readOpening(scanner, node, family);
  const closing = opening && ownLine(scanner.text, { from: node.contentTo, to: node.to });
  const block = closing && framedBlock(family, node.name, opening.lines, closing);
  if (!block)
    return family && SET_APART.includes(family) ? readSetApartInLines(scanner, node, family) : null;
  block.option = spanOf(opening.option);
  block.label = spanOf(opening.label);
  if (family !== "list") trimBody(scanner, block);
  addContent(scanner, node, block);
  return block;
}

/** The block of a tabular that stands outside a float. All its lines are body. */
export function readTabularBlock(scanner: Scanner, node: Construct): Block | null {
  const { text, code } = scanner;
  if (!startsLine(text, node.from) || lineEnd(text, node.from) > node.contentTo) return null;
  const braces = matchAt(CLOSING_BRACES, text, node.to)?.[0].length ?? 0;
  const lines = ownLines(text, { from: node.from, to: node.to + braces });
  if (!lines) return null;
  const block = newBlock("table", node.name, lines);
  const rowEnd = code.slice(lines.from, lines.to).search(ROW_END);
  const firstRow = rowEnd < 0 ? lines : { from: lines.from, to: lines.from + rowEnd };
  block.caption = firstArgumentIn(scanner, "caption", firstRow);
  block.label = firstArgumentIn(scanner, "label", firstRow);
  block.simple = true;
  return block;
}
