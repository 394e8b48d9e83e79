import { CONVERSION_CANCELLED, type ImportResult } from "@/bridge/convert";
import { failureText } from "@/bridge/failure";
import { PANDOC_MISSING } from "@/bridge/pandoc";
import { applyPreset } from "@/latex/presets/apply";
import { emptyMeta } from "@/latex/presets/meta";
import { findPreset } from "@/latex/presets/presets";
import { escapeText } from "@/latex/scan/plain-text";

export type ImportKind = "docx" | "markdown";
export type ImportPhase = "ready" | "converting" | "creating" | "done";

const KINDS: Record<string, ImportKind> = {
  docx: "docx",
  md: "markdown",
  markdown: "markdown",
  mdown: "markdown",
  mkd: "markdown",
  txt: "markdown",
};

/** The shell's file pickers for the two kinds. */
export const IMPORT_PICKERS = {
  docx: { title: "Import Word document", filter: { name: "Word document", extensions: ["docx"] } },
  markdown: {
    title: "Import Markdown",
    filter: { name: "Markdown", extensions: ["md", "markdown", "txt"] },
  },
} as const;

/** The kind of import a file's name asks for; null for a file that Orvu doesn't import. */
export function importKind(name: string): ImportKind | null {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? null : (KINDS[name.slice(dot + 1).toLowerCase()] ?? null);
}

/** The last part of a path, after its last slash or backslash. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** The source's name without its last extension; "Imported" when nothing is left. */
export function proposedName(source: string): string {
  const name = baseName(source);
  const dot = name.lastIndexOf(".");
  return (dot < 0 ? name : name.slice(0, dot)).trim() || "Imported";
}

/** The new project's folder, joined with the separator that the location already uses. */
export function projectPath(location: string, name: string): string {
  const backslash = location.includes("\\") && !location.includes("/");
  const separator = backslash ? "\\" : "/";
  return location.endsWith(separator) ? location + name : `${location}${separator}${name}`;
}

/** The main file of the new project: the converted body, set in the Article layout. */
export function importedMainText(result: ImportResult, projectName: string): string {
  const skeleton = [
    "\\documentclass{article}",
    ...result.preamble,
    "\\begin{document}",
    result.body.trim(),
    "\\end{document}",
    "",
  ].join("\n");
  const article = findPreset("article");
  if (!article) return skeleton;
  return applyPreset(skeleton, {
    preset: article,
    meta: {
      ...emptyMeta(),
      // The project's name is plain text, the converted title already LaTeX.
      title: result.title || escapeText(projectName),
      authors: result.authors.map((name) => ({ name, affiliation: "", email: "" })),
      date: result.date,
      abstract: result.abstract,
    },
    bibFiles: result.bibliography ? ["refs.bib"] : [],
  }).text;
}

/** What the import dialog says it kept once the project exists. */
export function keptLines(result: ImportResult): string[] {
  const lines = ["Text, headings, lists, footnotes and links in main.tex"];
  if (result.figures > 0) {
    lines.push(`${result.figures} ${result.figures === 1 ? "image" : "images"} in figures`);
  }
  if (result.bibliography) lines.push("The bibliography in refs.bib");
  if (result.title) lines.push(result.authors.length > 0 ? "Title and authors" : "Title");
  lines.push("The Article layout, which you can change in Document settings");
  return lines;
}

export interface ImporterServices {
  convert(source: string): Promise<ImportResult>;
  create(staging: string, parent: string, name: string, main: string): Promise<string>;
  cancel(): Promise<unknown>;
  discard(staging: string): Promise<unknown>;
  pickLocation(): Promise<string | null>;
  onOpen(folder: string): unknown;
}

/**
 * The import dialog's state. A conversion that succeeded is kept until the project exists, so a
 * failed creation doesn't convert again, and its staging folder goes when the dialog closes.
 */
export class Importer {
  name = $state("");
  location = $state("");
  phase = $state<ImportPhase>("ready");
  error = $state<string | null>(null);
  result = $state.raw<ImportResult | null>(null);
  pandocShown = $state(false);

  readonly source: string;
  readonly kind: ImportKind;
  readonly #services: ImporterServices;
  /** Set by Cancel, so that a conversion finishing just as it lands makes no project. */
  #cancelled = false;
  /** Set when the dialog closes; what an import leaves after that is cleared away. */
  #closed = false;

  constructor(source: string, kind: ImportKind, location: string, services: ImporterServices) {
    this.source = source;
    this.kind = kind;
    this.location = location;
    this.name = proposedName(source);
    this.#services = services;
  }

  get busy(): boolean {
    return this.phase === "converting" || this.phase === "creating";
  }

  get canImport(): boolean {
    return this.phase === "ready" && this.name.trim() !== "" && this.location !== "";
  }

  async import(): Promise<void> {
    if (!this.canImport) return;
    const name = this.name.trim();
    this.error = null;
    this.#cancelled = false;
    try {
      let result = this.result;
      if (!result) {
        this.phase = "converting";
        result = await this.#services.convert(this.source);
        if (this.#closed) void this.#services.discard(result.staging);
        else this.result = result;
        if (this.#cancelled) throw new Error(CONVERSION_CANCELLED);
      }
      this.phase = "creating";
      const main = importedMainText(result, name);
      const folder = await this.#services.create(result.staging, this.location, name, main);
      // Opening reports its own failures; the project exists either way.
      void this.#services.onOpen(folder);
      this.phase = "done";
    } catch (failure) {
      const text = failureText(failure);
      // A creation that was running as the dialog closed leaves its conversion unused.
      if (this.#closed && this.phase === "creating" && this.result) {
        void this.#services.discard(this.result.staging);
      }
      this.phase = "ready";
      if (text.startsWith(PANDOC_MISSING)) this.pandocShown = true;
      else if (text !== CONVERSION_CANCELLED) this.error = text;
    }
  }

  async changeLocation(): Promise<void> {
    if (this.busy) return;
    const folder = await this.#services.pickLocation();
    if (folder !== null) this.location = folder;
  }

  cancel(): void {
    if (this.phase !== "converting") return;
    this.#cancelled = true;
    void this.#services.cancel();
  }

  /**
   * What closing the dialog leaves behind: no running conversion, no unused staging folder. A
   * creation under way still needs its folder, and drops it itself if it fails.
   */
  close(): void {
    this.#closed = true;
    this.cancel();
    if (this.result && this.phase !== "done" && this.phase !== "creating") {
      void this.#services.discard(this.result.staging);
    }
  }

  async pandocInstalled(): Promise<void> {
    this.pandocShown = false;
    await this.import();
  }
}
