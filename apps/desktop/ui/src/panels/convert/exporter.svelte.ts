import {
  CONVERSION_CANCELLED,
  type ExportFormat,
  type ExportInspection,
  type ExportOptions,
  type ExportResult,
} from "@/bridge/convert";
import { failureText } from "@/bridge/failure";
import { PANDOC_MISSING } from "@/bridge/pandoc";
import {
  figureStatus,
  formatEntry,
  initialOptions,
  layoutFacts,
  rasterName,
  sentOptions,
  type LayoutFacts,
} from "./export-summary";

export type ExportPhase = "loading" | "ready" | "failed" | "busy" | "done";

/** What the export dialog needs from the core and the shell. */
export interface ExporterServices {
  /** Saves the open files; throws with the message to show when it can't. */
  prepare(): Promise<void>;
  inspect(): Promise<ExportInspection>;
  /** Asks where to save; null when the user cancels. */
  pickOutput(format: ExportFormat, suggestedName: string): Promise<string | null>;
  /** A PDF figure's first page as a PNG, staged for the export; throws when it can't. */
  rasterize(path: string, name: string): Promise<string>;
  export(output: string, options: ExportOptions): Promise<ExportResult>;
  cancel(): Promise<unknown>;
}

/**
 * The export dialog's state: the inspection, the options, and one export at a time. Whenever the
 * core answers that Pandoc is missing, `pandocShown` is set and the dialog offers the download.
 */
export class Exporter {
  phase = $state<ExportPhase>("loading");
  inspection = $state.raw<ExportInspection | null>(null);
  options = $state<ExportOptions>() as ExportOptions;
  /** Whether a Word export uses the project's own reference document. */
  useReferenceDoc = $state(true);
  error = $state<string | null>(null);
  status = $state("");
  result = $state.raw<ExportResult | null>(null);
  pandocShown = $state(false);

  readonly layout: LayoutFacts;
  readonly #projectName: string;
  readonly #services: ExporterServices;
  /** Set by Cancel, so that an export stops between its steps and after them. */
  #cancelled = false;

  constructor(
    format: ExportFormat,
    rootText: string,
    projectName: string,
    services: ExporterServices,
  ) {
    this.layout = layoutFacts(rootText);
    this.options = initialOptions(format, this.layout, projectName);
    this.#projectName = projectName;
    this.#services = services;
  }

  get canExport(): boolean {
    return this.inspection !== null && (this.phase === "ready" || this.phase === "done");
  }

  async inspect(): Promise<void> {
    this.phase = "loading";
    this.error = null;
    try {
      await this.#services.prepare();
      this.inspection = await this.#services.inspect();
      this.phase = "ready";
    } catch (failure) {
      const text = failureText(failure);
      if (text.startsWith(PANDOC_MISSING)) {
        this.pandocShown = true;
        this.phase = "failed";
      } else {
        this.error = text;
        this.phase = "failed";
      }
    }
  }

  chooseFormat(format: ExportFormat): void {
    if (this.phase === "busy") return;
    this.options.format = format;
    this.error = null;
    if (this.phase === "done") {
      this.phase = "ready";
      this.result = null;
    }
  }

  async export(): Promise<void> {
    const inspection = this.inspection;
    if (!inspection || !this.canExport) return;
    const { extension, id } = formatEntry(this.options.format);
    const output = await this.#services.pickOutput(id, `${this.#projectName}.${extension}`);
    if (output === null) return;

    this.phase = "busy";
    this.error = null;
    this.result = null;
    this.#cancelled = false;
    try {
      await this.#services.prepare();
      const rasters = await this.#rasterize(inspection.pdfFigures);
      if (this.#cancelled) throw new Error(CONVERSION_CANCELLED);
      this.status = "Converting with Pandoc...";
      const options = sentOptions({ ...this.options, rasters }, this.useReferenceDoc, inspection);
      this.result = await this.#services.export(output, options);
      this.phase = "done";
    } catch (failure) {
      const text = failureText(failure);
      this.phase = "ready";
      if (text.startsWith(PANDOC_MISSING)) this.pandocShown = true;
      else if (text !== CONVERSION_CANCELLED) this.error = text;
    } finally {
      this.status = "";
    }
  }

  /** Stops a running export; the dialog returns to its options without an error. */
  cancel(): void {
    if (this.phase !== "busy") return;
    this.#cancelled = true;
    void this.#services.cancel();
  }

  /** After an install: the download dialog gives way, and the document is read again. */
  async pandocInstalled(): Promise<void> {
    this.pandocShown = false;
    await this.inspect();
  }

  async #rasterize(paths: readonly string[]): Promise<Record<string, string>> {
    const rasters: Record<string, string> = {};
    for (const [index, path] of paths.entries()) {
      if (this.#cancelled) break;
      this.status = figureStatus(index + 1, paths.length);
      try {
        rasters[path] = await this.#services.rasterize(path, rasterName(path));
      } catch {
        // The core is given the PDF itself, and says so in its notes.
      }
    }
    return rasters;
  }
}
