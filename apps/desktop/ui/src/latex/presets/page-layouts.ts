import type { PreambleBuilder } from "./preamble-builder";

/** In millimetres. */
export type Margins = Record<"top" | "bottom" | "inner" | "outer", string>;

/** How a family of classes is told about the page. KOMA-Script and memoir each have their way. */
export interface PageLayout {
  sizeOption(points: string): string;
  /** The class option for spaced paragraphs, or else the lines that make them. */
  spacedParagraphs: { option: string; lines: string[] };
  setMargins(preamble: PreambleBuilder, margins: Margins): void;
  setSpacing(preamble: PreambleBuilder, spacing: string): void;
  numberingLine(level: string): string;
}

const NUMBERING_LEVELS: Record<string, { depth: number; name: string }> = {
  none: { depth: -2, name: "none" },
  chapters: { depth: 0, name: "chapter" },
  sections: { depth: 1, name: "section" },
  subsections: { depth: 2, name: "subsection" },
  subsubsections: { depth: 3, name: "subsubsection" },
};

const STANDARD_SIZES = ["10", "11", "12"];

export const KOMA: PageLayout = {
  sizeOption: (points) =>
    STANDARD_SIZES.includes(points) ? `${points}pt` : `fontsize=${points}pt`,
  spacedParagraphs: { option: "parskip=half", lines: [] },
  setMargins(preamble, { top, bottom, inner, outer }) {
    preamble.use("geometry", `top=${top}mm,bottom=${bottom}mm,inner=${inner}mm,outer=${outer}mm`);
  },
  setSpacing(preamble, spacing) {
    if (spacing === "relaxed") preamble.use("setspace", "", "\\setstretch{1.15}");
    else preamble.use("setspace", `${spacing}spacing`);
  },
  numberingLine: (level) => `\\setcounter{secnumdepth}{${NUMBERING_LEVELS[level].depth}}`,
};

const MEMOIR_SPACING: Record<string, string> = {
  relaxed: "\\setSpacing{1.15}",
  onehalf: "\\OnehalfSpacing",
  double: "\\DoubleSpacing",
};

export const MEMOIR: PageLayout = {
  sizeOption: (points) => `${points}pt`,
  spacedParagraphs: { option: "", lines: ["\\setlength{\\parindent}{0pt}", "\\nonzeroparskip"] },
  setMargins(preamble, { top, bottom, inner, outer }) {
    preamble.add(
      `\\setlrmarginsandblock{${inner}mm}{${outer}mm}{*}`,
      `\\setulmarginsandblock{${top}mm}{${bottom}mm}{*}`,
      "\\checkandfixthelayout",
    );
  },
  setSpacing: (preamble, spacing) => preamble.add(MEMOIR_SPACING[spacing]),
  numberingLine: (level) => `\\setsecnumdepth{${NUMBERING_LEVELS[level].name}}`,
};
