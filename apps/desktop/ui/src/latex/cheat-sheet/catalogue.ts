import { mathSymbols, type MathSymbol } from "../symbols/symbols";
import citations from "./data/citations.json";
import codeAndGraphics from "./data/code-and-graphics.json";
import delimitersAndMatrices from "./data/delimiters-and-matrices.json";
import errorNotes from "./data/error-notes.json";
import floats from "./data/floats.json";
import footnotesAndLinks from "./data/footnotes-and-links.json";
import lists from "./data/lists.json";
import math from "./data/math.json";
import mathEnvironments from "./data/math-environments.json";
import mathFontsAndAccents from "./data/math-fonts-and-accents.json";
import miscellany from "./data/miscellany.json";
import pageLayout from "./data/page-layout.json";
import recipes from "./data/recipes.json";
import references from "./data/references.json";
import sectioning from "./data/sectioning.json";
import spacing from "./data/spacing.json";
import tables from "./data/tables.json";
import textFormatting from "./data/text-formatting.json";
import theorems from "./data/theorems.json";
import units from "./data/units.json";
import { joinLines, type CheatEntry, type EntryKind, type Lines } from "./entry";

/** A command or recipe as the data files hold it. */
interface Row extends Pick<CheatEntry, "id" | "title" | "summary" | "keywords"> {
  packages?: (string | { name: string; options: string })[];
  setup?: Lines;
  code: Lines;
  template?: Lines;
  math?: string;
  output?: string;
}

interface Section {
  category: string;
  entries: Row[];
}

const COMMANDS: Section[] = [
  ...textFormatting,
  ...sectioning,
  ...references,
  ...citations,
  ...lists,
  ...footnotesAndLinks,
  ...spacing,
  ...pageLayout,
  ...miscellany,
  ...mathEnvironments,
  ...math,
  ...mathFontsAndAccents,
  ...delimitersAndMatrices,
  ...floats,
  ...tables,
  ...theorems,
  ...units,
  ...codeAndGraphics,
];

const ABSENT = {
  packages: [],
  setup: null,
  template: null,
  math: null,
  output: null,
  causes: [],
  fixes: [],
  wrong: null,
} satisfies Partial<CheatEntry>;

const joined = (lines?: Lines) => (lines === undefined ? null : joinLines(lines));

function entriesOf(kind: EntryKind, { category, entries }: Section): CheatEntry[] {
  return entries.map(({ packages = [], ...row }) => ({
    ...ABSENT,
    ...row,
    kind,
    category,
    packages: packages.map((use) => (typeof use === "string" ? { name: use, options: "" } : use)),
    setup: joined(row.setup),
    code: joinLines(row.code),
    template: joined(row.template),
  }));
}

function symbolEntry({ command, name, ...symbol }: MathSymbol): CheatEntry {
  return {
    ...ABSENT,
    id: `symbol:${command}`,
    kind: "symbol",
    category: symbol.group,
    title: name[0].toUpperCase() + name.slice(1),
    summary: `Math mode symbol, written ${command}.`,
    packages: symbol.package ? [{ name: symbol.package, options: "" }] : [],
    code: command,
    template: symbol.insert.replace("{}", () => "{${}}"),
    math: symbol.preview,
    keywords: name.split(" "),
  };
}

function noteEntry(note: (typeof errorNotes)[number]): CheatEntry {
  const { id, title, summary, keywords, causes, fixes, example } = note;
  return {
    ...ABSENT,
    id,
    kind: "error",
    category: note.severity === "error" ? "Errors" : "Warnings",
    title,
    summary,
    code: joined(example?.right) ?? "",
    keywords,
    causes,
    fixes,
    wrong: joined(example?.wrong),
  };
}

export const catalogue: readonly CheatEntry[] = [
  ...COMMANDS.flatMap((section) => entriesOf("command", section)),
  ...recipes.flatMap((section) => entriesOf("recipe", section)),
  ...mathSymbols.map(symbolEntry),
  ...errorNotes.map(noteEntry),
];

const entriesById = new Map(catalogue.map((entry) => [entry.id, entry]));

export function entryById(id: string): CheatEntry | undefined {
  return entriesById.get(id);
}
