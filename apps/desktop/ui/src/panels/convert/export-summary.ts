/** What the export dialog says about a document and a format, and what it derives from the layout. */
import type {
  CitationStyle,
  ExportFormat,
  ExportInspection,
  ExportOptions,
} from "@/bridge/convert";
import { count } from "@/kit/format";
import { documentFamily } from "@/latex/presets/document-family";
import { normaliseValues } from "@/latex/presets/options";
import { readPresetRecord } from "@/latex/presets/record";
import { Scanner } from "@/latex/scan/scanner";
import { blankInert } from "@/latex/scan/verbatim";
import catalogue from "./formats.json";

export interface FormatEntry {
  id: ExportFormat;
  label: string;
  extension: string;
  fileType: string;
  saveTitle: string;
}

export const FORMATS = catalogue.formats as readonly FormatEntry[];

export function formatEntry(id: ExportFormat): FormatEntry {
  return FORMATS.find((format) => format.id === id) ?? FORMATS[0];
}

const DEFAULT_FONT = "Cambria";
const DEFAULT_SIZE = 11;

/** What the main file's layout, with the files that its preamble inputs, says about an export. */
export interface LayoutFacts {
  numberSections: boolean;
  font: string;
  fontSize: number;
  citations: CitationStyle;
  /** "the author and year style", "IEEE". */
  citationStyleName: string;
  /** Null without a preset marker. */
  presetName: string | null;
}

interface WordFont {
  font: string;
  size: number;
}

function fontOf(presetId: string, options: Record<string, string>): WordFont {
  const fixed = (catalogue.presetFonts as Record<string, WordFont>)[presetId];
  if (fixed) return fixed;
  const size = Number.parseFloat(options.size ?? "");
  const fonts = catalogue.wordFonts as Record<string, string>;
  return {
    font: fonts[options.font ?? "lmodern"] ?? DEFAULT_FONT,
    size: Number.isFinite(size) ? size : DEFAULT_SIZE,
  };
}

/** TeX numbers no heading once `secnumdepth` is negative; the last setting counts. */
function numbersSections(text: string): boolean {
  let depth = "";
  for (const { args } of new Scanner(text, { code: blankInert(text) }).commands(
    "setcounter",
    "mm",
  )) {
    if (args[0].code.trim() === "secnumdepth") depth = args[1].code.trim();
  }
  return !depth.startsWith("-");
}

/** `rootText` is the main file's text with its preamble's inputs read in place. */
export function layoutFacts(rootText: string): LayoutFacts {
  const family = documentFamily(rootText);
  const named = ["authoryear", "numeric", "alphabetic"].includes(family.id);
  const citation = {
    citations: family.exportStyle as CitationStyle,
    citationStyleName: named ? `the ${family.label.toLowerCase()} style` : family.label,
  };
  const record = readPresetRecord(rootText);
  if (!record) {
    return {
      ...citation,
      numberSections: numbersSections(rootText),
      font: DEFAULT_FONT,
      fontSize: DEFAULT_SIZE,
      presetName: null,
    };
  }
  const values = normaliseValues(record.preset.options, record.options);
  const { font, size: fontSize } = fontOf(record.preset.id, values);
  return {
    ...citation,
    numberSections: values.numbering !== "none",
    font,
    fontSize,
    presetName: record.preset.name,
  };
}

/** The options that the dialog starts with. */
export function initialOptions(
  format: ExportFormat,
  layout: LayoutFacts,
  projectName: string,
): ExportOptions {
  return {
    format,
    numberSections: layout.numberSections,
    toc: false,
    citations: layout.citations,
    math: "mathjax",
    flavor: "pandoc",
    keepCitationKeys: false,
    referenceDoc: null,
    font: layout.font,
    fontSize: layout.fontSize,
    rasters: {},
    fallbackTitle: projectName,
  };
}

/** Whether the user may choose to keep citation keys in Markdown. */
export function offersCitationKeys(options: ExportOptions, inspection: ExportInspection): boolean {
  return (
    options.format === "markdown" &&
    options.flavor === "pandoc" &&
    inspection.bibliography.length > 0
  );
}

/** What is sent: keys only with Pandoc's flavour, and a reference document only for Word. */
export function sentOptions(
  options: ExportOptions,
  useReferenceDoc: boolean,
  inspection: ExportInspection,
): ExportOptions {
  return {
    ...options,
    keepCitationKeys:
      options.format === "markdown" && options.flavor === "pandoc" && options.keepCitationKeys,
    referenceDoc: options.format === "docx" && useReferenceDoc ? inspection.referenceDoc : null,
  };
}

export function keeps(inspection: ExportInspection, options: ExportOptions): string[] {
  const { format } = options;
  const lines = ["Headings, lists, emphasis, footnotes and links"];
  if (inspection.title !== null) {
    lines.push(inspection.authors.length > 0 ? "Title and authors" : "Title");
  }
  if (inspection.equations > 0) {
    const formulas = catalogue.formulas as Record<ExportFormat, string>;
    lines.push(count(inspection.equations, "formula") + formulas[format]);
  }
  const pictures = inspection.figures - countVectorUses(inspection);
  if (pictures > 0) {
    const pdf = inspection.pdfFigures.length;
    const tail =
      pdf === 0 ? "" : pdf === 1 ? ", the PDF one as an image" : ", PDF figures as images";
    lines.push(count(pictures, "figure") + tail);
  }
  if (inspection.tables > 0) lines.push(count(inspection.tables, "table"));
  if (inspection.citations > 0) {
    const files = inspection.bibliography.join(", ");
    let line = count(inspection.citations, "citation");
    if (files && format === "markdown" && options.flavor === "pandoc" && options.keepCitationKeys) {
      line += ` as [@key], with ${files}`;
    } else if (files) {
      line += `, formatted from ${files}`;
    }
    if (inspection.handBibliography) line += " and the hand-written bibliography";
    lines.push(line);
  }
  return lines;
}

/** The figure count holds every use; the vector list each file once, which is as near as it gets. */
function countVectorUses(inspection: ExportInspection): number {
  return Math.min(inspection.vectorFigures.length, inspection.figures);
}

export function cantKeep(inspection: ExportInspection, format: ExportFormat): string[] {
  const lines = inspection.lost.map(({ label, count: uses, location }) => {
    const where = location === null ? "" : ` (${location})`;
    if (label.startsWith("\\")) {
      return `${uses}${uses === 1 ? " use of " : " uses of "}${label}, a macro Pandoc doesn't know${where}`;
    }
    // Without a count in front, the label begins the line.
    const what = uses > 1 ? `${uses} ${label}` : label.charAt(0).toUpperCase() + label.slice(1);
    return `${what}${where}`;
  });
  if (
    inspection.citations > 0 &&
    inspection.bibliography.length === 0 &&
    !inspection.handBibliography
  ) {
    lines.push("Citation formatting. There is no .bib file, so citations show their keys.");
  }
  for (const file of inspection.missingBibliography) lines.push(`${file}, which Orvu can't find`);
  for (const path of inspection.missingFigures) {
    lines.push(`The figure ${path}, which Orvu can't find`);
  }
  const label = formatEntry(format).label;
  for (const path of inspection.vectorFigures) {
    lines.push(`${path}. EPS figures can't be shown in ${label}.`);
  }
  if (inspection.mergedTables > 0 && format === "markdown") {
    lines.push(
      `Merged cells in ${count(inspection.mergedTables, "table")}. Markdown splits them into single cells.`,
    );
  }
  // Pandoc's tables carry no rules: Word, HTML and EPUB draw only the outer lines and the one
  // under the header, Markdown none.
  if (inspection.ruledTables > 0) {
    const where =
      inspection.ruledTableLocation === null ? "" : ` (${inspection.ruledTableLocation})`;
    lines.push(
      `Rules between rows or columns in ${count(inspection.ruledTables, "table")}${where}. ${label} leaves them out.`,
    );
  }
  if (inspection.numberedEquations > 0 && format !== "markdown") {
    lines.push("Equation numbering. Numbers are written after each equation instead.");
  }
  lines.push((catalogue.pageDesign as Record<ExportFormat, string>)[format]);
  return lines;
}

/** The hint under Orvu's own Word styles. */
export function cleanStylesHint(layout: LayoutFacts): string {
  const matching = layout.presetName === null ? "" : `, matching the ${layout.presetName} layout`;
  return `${layout.font}, ${layout.fontSize} pt${matching}. Headings in black.`;
}

export function epubHint(inspection: ExportInspection, projectName: string): string {
  const title =
    inspection.title === null
      ? `Title: ${projectName}, since the document has none.`
      : `Title: ${inspection.title}.`;
  const authors = inspection.authors.length > 0 ? ` Author: ${inspection.authors.join(", ")}.` : "";
  return title + authors;
}

export function markdownHint(options: ExportOptions, inspection: ExportInspection): string {
  if (options.flavor === "github")
    return "For READMEs and GitHub. Math uses GitHub's dollar syntax.";
  if (options.keepCitationKeys && inspection.bibliography.length > 0) {
    return "Citations stay as [@key] and the front matter points to the .bib file, for further work with Pandoc.";
  }
  return "Front matter with the title and authors, math in dollar signs.";
}

export const MATH_HINTS = {
  mathjax: "MathJax typesets the math when the page is opened online. Figures are inside the file.",
  mathml: "MathML works offline in current browsers. Figures are inside the file.",
} as const;

/** Null unless the document has citations and a bibliography, and the format isn't Markdown. */
export function citationHint(
  inspection: ExportInspection,
  format: ExportFormat,
  layout: LayoutFacts,
): string | null {
  if (format === "markdown" || inspection.citations === 0 || inspection.bibliography.length === 0) {
    return null;
  }
  return `Citations follow ${layout.citationStyleName}, like in the PDF.`;
}

/** The PNG name for a PDF figure: "plots/a.PDF" gives "a.png". */
export function rasterName(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  return name.replace(/\.pdf$/i, ".png");
}

/** "Turning PDF figures into images, 2 of 3...". */
export function figureStatus(index: number, total: number): string {
  return total === 1
    ? "Turning the PDF figure into an image..."
    : `Turning PDF figures into images, ${index} of ${total}...`;
}
