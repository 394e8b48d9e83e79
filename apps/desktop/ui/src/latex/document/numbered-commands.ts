// The commands that number something: headings, captions, listings and displayed formulas.
import { countedRows } from "../blocks/row-numbers";
import { nameSet } from "../scan/characters";
import { readKeyValues, valueOf } from "../scan/lists";
import { Scanner, type Command } from "../scan/scanner";
import { SECTIONING_COMMANDS } from "../syntax/vocabulary";
import { handle, type Handlers, type Reading } from "./reading";

const FIGURES = nameSet("figure figure* wrapfigure sidewaysfigure SCfigure subfloat");
const TABLES = nameSet(
  "table table* wraptable sidewaystable SCtable longtable longtable* xltabular",
);
const SUBFLOATS = nameSet("subfigure subtable");
/** Bounds the search among the environments that a broken text leaves open. */
const NESTING = 32;

/** The command that stands for a `lstlisting` environment while a file is read. */
export const LISTING_COMMAND = "orvulisting";

function heading(reading: Reading, { name, star, options, args }: Command): void {
  if (!reading.inDocument) return;
  const { counters } = reading;
  if (name === "chapter" && !reading.hasClass && !counters.book) counters.becomeBook();
  const level = counters.levelOf(name) ?? 0;
  const numbered =
    !star && level <= counters.get("secnumdepth") && (reading.mainMatter || name !== "chapter");
  const number = numbered ? reading.stepNumber(name) : "";
  const title = reading.title((options[0] ?? args[0]).code);
  if (!star) reading.addToContents(name, number, title);
  reading.mark({ kind: "heading", number, title, command: name });
}

function addNumbered(
  reading: Reading,
  kind: "figure" | "table" | "listing",
  command: string,
  caption: string,
): void {
  if (!reading.inDocument) return;
  const number = reading.stepNumber(kind === "listing" ? "lstlisting" : kind);
  const title = reading.title(caption);
  reading.lists[kind].push({ level: 0, number, title });
  reading.mark({ kind, number, title, command });
}

function caption(reading: Reading, { name, star, options, args }: Command): void {
  const float =
    name === "captionof"
      ? args[0].code.trim()
      : reading.environments
          .slice(-NESTING)
          .findLast((open) => FIGURES.has(open) || TABLES.has(open) || SUBFLOATS.has(open));
  if (star || !float || !(FIGURES.has(float) || TABLES.has(float))) return;
  addNumbered(
    reading,
    FIGURES.has(float) ? "figure" : "table",
    name,
    (options[0] ?? args[args.length - 1]).code,
  );
}

function listing(reading: Reading, { name, options }: Command): void {
  const entries = readKeyValues(options[0]?.code ?? "");
  const text = valueOf(entries, "caption")?.trim();
  const unlisted = entries.some(({ key, value }) => key === "nolol" && value !== "false");
  if (!text || unlisted) return;
  const command = name === LISTING_COMMAND ? "lstlisting" : name;
  addNumbered(reading, "listing", command, new Scanner(text).option(0)?.text ?? text);
}

/**
 * Steps the equation counter for each numbered row of the displayed formula that `begin` opens
 * in `code`, and marks its line with the number of the first.
 */
export function numberDisplay(reading: Reading, code: string, begin: Command): void {
  const name = begin.args[0].code.trim();
  const end = code.indexOf(`\\end{${name}}`, begin.to);
  const rows = reading.inDocument && end >= 0 ? countedRows(name, code.slice(begin.to, end)) : 0;
  if (rows === 0) return;
  const number = reading.stepNumber("equation");
  for (let row = 1; row < rows; row++) reading.counters.step("equation");
  reading.mark({ kind: "equation", number, title: "", command: name });
}

function startAppendix({ counters, expander }: Reading): void {
  const counter = counters.topSection;
  counters.restart(counter, 0);
  counters.setFormat(counter, `\\Alph{${counter}}`);
  expander.macros.delete(`the${counter}`);
}

/**
 * `\newtheorem{name}[shared counter]{title}[within]`: the environment steps a counter of its own,
 * reset with the one it is numbered within, or the shared one; the starred form numbers nothing.
 */
function newTheorem(reading: Reading, { star, options, args }: Command): void {
  const [name, title] = args.map((argument) => argument.code.trim());
  const { theorems, counters } = reading;
  if (theorems.has(name)) return;
  const [shared, within] = options.map((option) => option?.code.trim() || null);
  const counter = star ? null : (shared ?? name);
  if (counter === name) {
    counters.set(name, 0);
    if (within) counters.within(name, within, true);
  }
  theorems.set(name, { counter, title: reading.title(title) });
}

/** Steps the counter of a theorem environment that the document declared, and marks its line. */
function startTheorem(reading: Reading, name: string): void {
  const theorem = reading.theorems.get(name);
  if (!theorem || !reading.inDocument) return;
  const number = theorem.counter === null ? "" : reading.stepNumber(theorem.counter);
  reading.mark({ kind: "theorem", number, title: theorem.title, command: name });
}

/** What the start of an environment means for the numbering. */
export function enterEnvironment(reading: Reading, name: string): void {
  reading.environments.push(name);
  if (name === "document") reading.inDocument = true;
  if (name === "appendix" || name === "appendices") startAppendix(reading);
  startTheorem(reading, name);
}

function leaveEnvironment({ environments }: Reading, { args }: Command): void {
  const fromEnd = environments.slice(-NESTING).reverse().indexOf(args[0].code.trim());
  environments.length -= fromEnd + 1;
}

export const NUMBERED_HANDLERS: Handlers = [
  ...handle([...SECTIONING_COMMANDS].join(" "), "ot", heading),
  ...handle("caption", "ot", caption),
  ...handle("captionof", "tot", caption),
  ...handle(LISTING_COMMAND, "o", listing),
  ...handle("lstinputlisting", "om", listing),
  ...handle("appendix", "", startAppendix),
  ...handle("newtheorem", "momo", newTheorem),
  ...handle("end", "m", leaveEnvironment),
  ...handle("frontmatter mainmatter backmatter", "", (reading, { name }) => {
    reading.mainMatter = name === "mainmatter";
  }),
];
