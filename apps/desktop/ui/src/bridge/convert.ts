import { call, callWithBytes } from "./call";

export type ExportFormat = "docx" | "markdown" | "html" | "epub";
export type CitationStyle =
  | "authorYear"
  | "apa"
  | "chicagoAuthorDate"
  | "harvard"
  | "numeric"
  | "ieee"
  | "vancouver"
  | "nature"
  | "ams"
  | "acm"
  | "chicagoNotes"
  | "alphabetic"
  | "mla";

export interface ExportOptions {
  format: ExportFormat;
  numberSections: boolean;
  toc: boolean;
  citations: CitationStyle;
  math: "mathjax" | "mathml";
  flavor: "pandoc" | "github";
  keepCitationKeys: boolean;
  /** Project-relative, as the inspection named it; null for Orvu's own styles. */
  referenceDoc: string | null;
  font: string | null;
  fontSize: number | null;
  /** From a PDF figure's project path to the staged picture that stands in for it. */
  rasters: Record<string, string>;
  fallbackTitle: string | null;
}

export interface LostConstruct {
  label: string;
  count: number;
  location: string | null;
}

/** What an export of the main file keeps and loses. Paths are project-relative where they can be. */
export interface ExportInspection {
  title: string | null;
  authors: string[];
  bibliography: string[];
  missingBibliography: string[];
  handBibliography: boolean;
  citations: number;
  equations: number;
  numberedEquations: number;
  tables: number;
  /** Tables with a cell that spans rows or columns. */
  mergedTables: number;
  /** Tables with a rule between body rows or between columns. */
  ruledTables: number;
  /** Where the first of them begins, as "chapter.tex, line 12". */
  ruledTableLocation: string | null;
  figures: number;
  missingFigures: string[];
  pdfFigures: string[];
  vectorFigures: string[];
  lost: LostConstruct[];
  referenceDoc: string | null;
}

export interface ExportResult {
  output: string;
  notes: string[];
}

/** A document converted into a staging folder, ready to become a project. Texts are LaTeX. */
export interface ImportResult {
  staging: string;
  source: "docx" | "markdown";
  suggestedName: string;
  body: string;
  preamble: string[];
  title: string;
  authors: string[];
  date: string;
  abstract: string;
  bibliography: boolean;
  figures: number;
  notes: string[];
}

/** The failure of a conversion that was cancelled, which shows no error. */
export const CONVERSION_CANCELLED = "The conversion was cancelled.";

export const convertService = {
  inspect: (project: string, root: string) =>
    call<ExportInspection>("convert_inspect", { project, root }),
  export: (project: string, root: string, output: string, options: ExportOptions) =>
    call<ExportResult>("convert_export", { project, root, output, options }),
  /** Keeps a copy of `bytes` in Orvu's work folder under `name`; answers its path. */
  stage: (name: string, bytes: Uint8Array) =>
    callWithBytes<string>("convert_stage", bytes, { "x-orvu-name": name }),
  import: (input: string) => call<ImportResult>("convert_import", { input }),
  /** Answers the new project's folder. */
  createImported: (staging: string, parent: string, name: string, main: string) =>
    call<string>("convert_import_create", { staging, parent, name, main }),
  discard: (staging: string) => call("convert_discard", { staging }),
  cancel: () => call("convert_cancel"),
  reveal: (path: string) => call("convert_reveal", { path }),
};
