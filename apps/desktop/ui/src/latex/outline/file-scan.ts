import { composeAccents } from "../scan/accents";
import { collapseSpace, nameSet } from "../scan/characters";
import { findDefinitions } from "../scan/definitions";
import { lineNumbers, lineStart } from "../scan/lines";
import { readKeyValues, valueOf } from "../scan/lists";
import { plainText } from "../scan/plain-text";
import { blankRanges, type Range } from "../scan/ranges";
import { Scanner, type ControlSequence } from "../scan/scanner";
import { findInert, VERBATIM_ENVIRONMENTS } from "../scan/verbatim";
import matterNames from "./matter.json";

/** A heading, or a piece of front or back matter such as the table of contents. */
export interface Heading {
  command: string;
  /** 0 for a part down to 4 for a subsubsection. */
  level: number;
  /** As written. */
  title: string;
  /** The title as plain text. */
  label: string;
  line: number;
  starred: boolean;
  matter: boolean;
}

export interface Include extends Range {
  command: string;
  target: string;
  line: number;
}

/** What one file adds to the structure of a document; every list is in the order of the text. */
export interface FileScan {
  headings: Heading[];
  matter: Heading[];
  includes: Include[];
  /** The lines at which any section ends. */
  stops: number[];
}

const HEADINGS = ["part", "chapter", "section", "subsection", "subsubsection"];
export const SECTION_LEVEL = HEADINGS.indexOf("section");

const INCLUDES = nameSet("input include subfile");
const STOPS = nameSet("bibliography printbibliography appendix backmatter mainmatter frontmatter");
const STOP_ENVIRONMENT = /^\\(end\{document\}|begin\{thebibliography\})$/;
const MATTER = new Map(Object.entries(matterNames));
const MATTER_ENVIRONMENTS = new Map([
  ["\\begin{thebibliography}", "bibliography"],
  ["\\begin{appendix}", "appendix"],
]);
/** The commands that any of the readers below takes; the others are passed over. */
const WANTED: ReadonlySet<string> = new Set([
  ...HEADINGS,
  ...MATTER.keys(),
  ...INCLUDES,
  ...STOPS,
  "begin",
  "end",
]);
const SKIPPED_ENVIRONMENTS = new Set([...VERBATIM_ENVIRONMENTS, "filecontents"]);

/** Comments, verbatim material and definitions contribute nothing. */
export function scanFile(text: string): FileScan {
  const live = blankRanges(text, findInert(text, SKIPPED_ENVIRONMENTS));
  const scanner = new Scanner(text, { code: blankRanges(live, findDefinitions(live)) });
  const lineAt = lineNumbers(text);
  const scan: FileScan = { headings: [], matter: [], includes: [], stops: [] };

  let next = scanner.nextNamed(WANTED, 0);
  for (; next; next = scanner.nextNamed(WANTED, next.to)) {
    const line = lineAt(next.from);
    const tag = environmentTag(scanner, next);
    const heading = readHeading(scanner, next, line);
    const matter = readMatter(scanner, next, MATTER_ENVIRONMENTS.get(tag) ?? next.name, line);
    const include = readInclude(scanner, next, line);
    if (heading) scan.headings.push(heading);
    if (matter) scan.matter.push(matter);
    if (include) scan.includes.push(include);
    if (STOPS.has(next.name) || STOP_ENVIRONMENT.test(tag)) scan.stops.push(line);
  }
  return scan;
}

/** `\begin{name}` or `\end{name}`; empty for any other command. */
function environmentTag(scanner: Scanner, { name, to }: ControlSequence): string {
  return name === "begin" || name === "end" ? `\\${name}{${scanner.group(to)?.code}}` : "";
}

function readHeading(scanner: Scanner, sequence: ControlSequence, line: number): Heading | null {
  const level = HEADINGS.indexOf(sequence.name);
  const command = level >= 0 && scanner.command(sequence, "om");
  if (!command) return null;
  const title = collapseSpace(command.args[0].code);
  const label = plainText(composeAccents(title)) || title.replaceAll("\\", "").trim();
  return { command: command.name, level, title, label, line, starred: command.star, matter: false };
}

function readMatter(
  scanner: Scanner,
  sequence: ControlSequence,
  command: string,
  line: number,
): Heading | null {
  const standard = MATTER.get(command);
  if (!standard || isBeingDefined(scanner.code, sequence.from)) return null;
  const options = scanner.command(sequence, "o")?.options[0]?.code ?? "";
  const title = valueOf(readKeyValues(options), "title") ?? standard.title;
  const named = [...MATTER.values()].find((name) => name.title === title);
  const label = named?.label ?? plainText(title);
  return { command, level: SECTION_LEVEL, title, label, line, starred: false, matter: true };
}

/** Catches the definitions that are still being typed, and so have no body yet. */
function isBeingDefined(code: string, position: number): boolean {
  const before = code.slice(lineStart(code, position), position);
  return /\\((re)?newcommand\*?\s*\{?|[gex]?def|let)\s*$/.test(before);
}

function readInclude(scanner: Scanner, sequence: ControlSequence, line: number): Include | null {
  const command = INCLUDES.has(sequence.name) && scanner.command(sequence, "m");
  const target = command && command.args[0].code.trim();
  return target
    ? { command: command.name, target, line, from: command.from, to: command.to }
    : null;
}
