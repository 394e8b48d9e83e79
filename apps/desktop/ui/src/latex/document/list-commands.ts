// The commands that print a list or write to one: contents, figures, symbols, bibliography.
import { readKeyValues, valueOf } from "../scan/lists";
import { findCommand, type Command } from "../scan/scanner";
import { enterEnvironment } from "./numbered-commands";
import { handle, type Handlers, type Reading } from "./reading";
import type { MatterCommand } from "./types";

/** For each list, the macro that names it and the tocbibind option that keeps it out of the contents. */
const MATTER: Record<MatterCommand, { title: string; unlisted: string }> = {
  tableofcontents: { title: "\\contentsname", unlisted: "nottoc" },
  listoffigures: { title: "\\listfigurename", unlisted: "notlof" },
  listoftables: { title: "\\listtablename", unlisted: "notlot" },
  lstlistoflistings: { title: "\\lstlistlistingname", unlisted: "notlol" },
};

function listItself(reading: Reading, title: string, unlisted: string): void {
  if (reading.hasOption("tocbibind", unlisted) !== false) return;
  reading.addToContents(reading.counters.topSection, "", reading.title(title));
}

function bibliographyName(reading: Reading): string {
  return reading.counters.book ? "\\bibname" : "\\refname";
}

function listBibliography(reading: Reading): void {
  listItself(reading, bibliographyName(reading), "notbib");
}

function matter(reading: Reading, command: Command): void {
  const name = command.name as MatterCommand;
  const redefined = findCommand(reading.expander.macro(name)?.body ?? "", "tocfile", "m");
  const title = redefined?.args[0].code ?? MATTER[name].title;
  reading.matterTitles[name] = reading.title(title);
  listItself(reading, title, MATTER[name].unlisted);
}

function printBibliography(reading: Reading, { options }: Command): void {
  const entries = readKeyValues(options[0]?.code ?? "");
  const heading = valueOf(entries, "heading") ?? "";
  const numbered = heading.endsWith("bibnumbered");
  if (!numbered && !heading.endsWith("bibintoc")) return;
  const { book, topSection } = reading.counters;
  const level = heading.startsWith("sub") ? (book ? "section" : "subsection") : topSection;
  const title = reading.title(valueOf(entries, "title") ?? bibliographyName(reading));
  reading.addToContents(level, numbered ? reading.stepNumber(level) : "", title);
}

function addContentsLine(reading: Reading, { args }: Command): void {
  const [list, level, text] = args.map((argument) => argument.code.trim());
  const numberline = findCommand(text, "numberline", "m");
  const number = reading.title(numberline?.args[0].code ?? "");
  // The group keeps `\protect` before the number from running into the first word after it.
  const title = reading.title(
    numberline ? `${text.slice(0, numberline.from)}{}${text.slice(numberline.to)}` : text,
  );
  if (list === "lof" || list === "lot")
    reading.lists[list === "lof" ? "figure" : "table"].push({ level: 0, number, title });
  if (list !== "toc") return;
  reading.mark({ kind: "toc", number, title, command: level });
  reading.addToContents(level, number, title);
}

function addSymbol(reading: Reading, { options, args }: Command): void {
  const [symbol, description] = args.map((argument) => argument.code.trim());
  reading.symbols.push({ key: (options[0]?.code ?? "") + symbol, symbol, description });
}

export const LIST_HANDLERS: Handlers = [
  ...handle(Object.keys(MATTER).join(" "), "", matter),
  ...handle("bibliography", "", listBibliography),
  ...handle("printbibliography", "o", printBibliography),
  ...handle("printindex", "", (reading) => listItself(reading, "\\indexname", "notindex")),
  ...handle("printnomenclature", "", (reading) => {
    if (reading.hasOption("nomencl", "intoc"))
      reading.addToContents(reading.counters.topSection, "", reading.title("\\nomname"));
  }),
  ...handle("addcontentsline", "ttt", addContentsLine),
  ...handle("nomenclature", "ott", addSymbol),
  ...handle("begin", "m", (reading, { args }) => {
    const name = args[0].code.trim();
    enterEnvironment(reading, name);
    if (name === "thebibliography") listBibliography(reading);
  }),
];
