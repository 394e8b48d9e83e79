import { lineEnd } from "./lines";
import { splitList } from "./lists";
import type { Range } from "./ranges";
import { Scanner, scannerOf, type Command } from "./scanner";
import { blankInert, findInert } from "./verbatim";

function findDelimiter(scanner: Scanner, side: string, name: string, from: number): Command | null {
  for (const command of scanner.commands(side, "m", { from, to: Infinity })) {
    if (command.args[0].code.trim() === name) return command;
  }
  return null;
}

export interface Environment extends Range {
  begin: Range;
  /** Null while the environment is unclosed; the body then runs to the end of the text. */
  end: Range | null;
  body: Range;
}

/** The first uncommented environment `name` from `from` on, up to the next `\end` of that name. */
export function findEnvironment(
  source: string | Scanner,
  name: string,
  from = 0,
): Environment | null {
  const scanner = scannerOf(source);
  const begin = findDelimiter(scanner, "begin", name, from);
  if (!begin) return null;
  const end = findDelimiter(scanner, "end", name, begin.to);
  const { length } = scanner.text;
  const body = { from: begin.to, to: end?.from ?? length };
  return { from: begin.from, to: end?.to ?? length, begin, end, body };
}

/** The uncommented `\begin{document}` outside verbatim text, such as a listing of a document. */
export function findBeginDocument(source: string | Scanner): Range | null {
  if (typeof source !== "string") return beginDocumentIn(source);
  // Comments end with their line and groups close where they close in the whole text, so what
  // the first lines read as the document's start is that of the whole text. A long document is
  // then read no further than its preamble.
  for (let end = PREAMBLE_GUESS; end < source.length; end *= 4) {
    const found = beginDocumentIn(new Scanner(source.slice(0, lineEnd(source, end))));
    if (found) return found;
  }
  return beginDocumentIn(new Scanner(source));
}

const PREAMBLE_GUESS = 4096;

function beginDocumentIn(scanner: Scanner): Range | null {
  const found = findDelimiter(scanner, "begin", "document", 0);
  if (!found) return found;
  // Verbatim text is rare before the document begins: it is looked for only up to that line's end.
  const { text } = scanner;
  const inert = findInert(text.slice(0, lineEnd(text, found.to))).some(
    ({ from, to }) => from <= found.from && found.from < to,
  );
  if (!inert) return found;
  return findDelimiter(
    new Scanner(text, { code: blankInert(text) }),
    "begin",
    "document",
    found.to,
  );
}

/** A class or package. Packages loaded by one command share that command and its options. */
export interface Loaded {
  name: string;
  /** Each as written: `a4paper`, `margin=2cm`. */
  options: string[];
  command: Command;
}

/** What a `\documentclass` or `\usepackage` command of the shape `om` loads. */
export function loadedBy(command: Command): Loaded[] {
  const options = splitList(command.options[0]?.code ?? "");
  return splitList(command.args[0].code).map((name) => ({ name, options, command }));
}

export function readDocumentClass(source: string | Scanner): Loaded | null {
  const command = scannerOf(source).first("documentclass", "om");
  return (command && loadedBy(command).at(0)) ?? null;
}

/** The packages of every uncommented `\usepackage` and `\RequirePackage`, in order. */
export function readPackages(source: string | Scanner, within?: Range): Loaded[] {
  return [...scannerOf(source).commands(["usepackage", "RequirePackage"], "om", within)].flatMap(
    loadedBy,
  );
}
