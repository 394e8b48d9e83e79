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
  /**
   * A PDF figure's first page as a PNG, staged for the export; throws when it can't. It should stop
   * drawing when `signal` aborts, but the export doesn't wait for it.
   */
  rasterize(path: string, name: string, signal: AbortSignal): Promise<string>;
  export(output: string, options: ExportOptions): Promise<ExportResult>;
  cancel(): Promise<unknown>;
  /** Removes a staged picture that `rasterize` made. */
  discard(picture: string): Promise<unknown>;
}

/** Rejects once `signal` aborts, so that a step that doesn't listen to it needn't be waited for. */
function whenAborted(signal: AbortSignal): Promise<never> {
  return new Promise((_, reject) => {
    const stop = () => reject(new Error(CONVERSION_CANCELLED));
    if (signal.aborted) stop();
    else signal.addEventListener("abort", stop, { once: true });
  });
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
  /** Aborted by Cancel, so that an export stops within its figure step and after each step. */
  #abort = new AbortController();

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
    const abort = new AbortController();
    this.#abort = abort;
    const staged: string[] = [];
    try {
      await this.#services.prepare();
      const rasters = await this.#rasterize(inspection.pdfFigures, abort.signal, staged);
      if (abort.signal.aborted) throw new Error(CONVERSION_CANCELLED);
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
      // The export has copied them, or won't need them.
      for (const picture of staged) void this.#services.discard(picture);
    }
  }

  /** Stops a running export; the dialog returns to its options without an error. */
  cancel(): void {
    if (this.phase !== "busy") return;
    this.#abort.abort();
    void this.#services.cancel();
  }

  /** After an install: the download dialog gives way, and the document is read again. */
  async pandocInstalled(): Promise<void> {
    this.pandocShown = false;
    await this.inspect();
  }

  async #rasterize(
    paths: readonly string[],
    signal: AbortSignal,
    staged: string[],
  ): Promise<Record<string, string>> {
    const rasters: Record<string, string> = {};
    for (const [index, path] of paths.entries()) {
      if (signal.aborted) break;
      this.status = figureStatus(index + 1, paths.length);
      const drawing = this.#services.rasterize(path, rasterName(path), signal);
      try {
        const picture = await Promise.race([drawing, whenAborted(signal)]);
        staged.push(picture);
        rasters[path] = picture;
      } catch {
        // The core is given the PDF itself, and says so in its notes. A picture that comes after
        // a Cancel is of no use.
        if (signal.aborted) {
          drawing.then((picture) => void this.#services.discard(picture)).catch(() => {});
        }
      }
    }
    return rasters;
  }
}
