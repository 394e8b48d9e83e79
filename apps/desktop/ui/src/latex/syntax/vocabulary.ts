import { nameSet } from "../scan/characters";

export const HEADING_LEVELS: ReadonlyMap<string, number> = new Map(
  Object.entries({
    part: 0,
    chapter: 1,
    section: 2,
    subsection: 3,
    subsubsection: 4,
    paragraph: 5,
  }),
);

export const SECTIONING_COMMANDS: ReadonlySet<string> = new Set([
  ...HEADING_LEVELS.keys(),
  "subparagraph",
]);

export type TextStyle = "bold" | "italic" | "underline" | "smallcaps" | "mono" | "plain";

export const TEXT_STYLES: ReadonlyMap<string, TextStyle> = new Map(
  Object.entries({
    textbf: "bold",
    textit: "italic",
    textsl: "italic",
    emph: "italic",
    underline: "underline",
    textsc: "smallcaps",
    texttt: "mono",
    textsf: "plain",
    textrm: "plain",
    textup: "plain",
    textmd: "plain",
    textnormal: "plain",
  } as const),
);

export const CITATION_COMMANDS = nameSet(
  "cite citep citet citealp citealt citeauthor citeyear parencite textcite autocite footcite",
);

/**
 * The citations that a notes style prints as a footnote of their own, with `\footnote`. Its
 * `\cite`, `\parencite` and `\citep` print in the line, and `\footcitetext` takes no number.
 */
export const NOTE_COMMANDS = nameSet(
  "footnote footnotemark footcite footcites autocite autocites Autocite Autocites textcite textcites Textcite Textcites citet Citet smartcite smartcites Smartcite Smartcites",
);

export const REFERENCE_COMMANDS = nameSet("ref eqref autoref cref Cref pageref vref nameref");

/** The commands that read one file into another, and take nothing but its name. */
export const INCLUDE_COMMANDS = nameSet("input include subfile");
