import { failureText } from "@/bridge/failure";
import { measureRendering, type RenderingFigures } from "../benchmark/rendering";
import type { SearchStatus } from "../search/search";
import { PdfViewer, type ViewerOptions } from "../viewer/viewer";
import { FIT_WIDTH, levelAbove, levelBelow, sameZoom, type ZoomMode } from "../viewer/zoom";
import { storedZoom, storeZoom } from "./stored-zoom";

const STORE_AFTER_MS = 300;

/** The preview's viewer, with the readings that the controls around it show. */
export class Pane {
  readonly viewer: PdfViewer;
  pageCount = $state(0);
  scale = $state(1);
  zoom = $state.raw(FIT_WIDTH);
  searchStatus = $state.raw<SearchStatus | null>(null);
  /** Why the last PDF couldn't be opened. */
  error = $state<string | null>(null);
  figures = $state.raw<RenderingFigures | null>(null);
  #projectDir: string;
  #opens = 0;
  #storeTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(container: HTMLElement, projectDir: string, onLocate: ViewerOptions["onLocate"]) {
    const zoom = storedZoom(projectDir);
    this.zoom = zoom;
    this.#projectDir = projectDir;
    this.viewer = new PdfViewer(container, {
      zoom,
      onLocate,
      onSearch: (status) => (this.searchStatus = status),
      onZoom: (scale, mode) => {
        this.scale = scale;
        if (!sameZoom(mode, this.zoom)) this.#adopt(mode);
      },
    });
  }

  async open(bytes: Uint8Array): Promise<void> {
    const number = ++this.#opens;
    try {
      await this.viewer.open(bytes);
      // The pages are the viewer's, which may have taken this PDF before a newer one came; whether
      // an error still stands is for the newest to say.
      this.pageCount = this.viewer.pageCount;
      if (number === this.#opens) this.error = null;
    } catch (error) {
      // A newer PDF has the say: an older one that couldn't be read would cover it with its error.
      if (number === this.#opens) this.error = failureText(error);
    }
  }

  /** Each project has its own zoom. */
  switchTo(projectDir: string): void {
    if (projectDir === this.#projectDir) return;
    this.#storeNow();
    this.#projectDir = projectDir;
    this.zoom = storedZoom(projectDir);
    this.viewer.setZoom(this.zoom);
  }

  setZoom(mode: ZoomMode): void {
    this.#adopt(mode);
    this.viewer.setZoom(mode);
  }

  zoomIn(): void {
    this.setZoom(levelAbove(this.#targetScale));
  }

  zoomOut(): void {
    this.setZoom(levelBelow(this.#targetScale));
  }

  async runBenchmark(): Promise<void> {
    if (this.pageCount === 0) return;
    this.figures = await measureRendering(this.viewer);
    console.info("pdf-benchmark", JSON.stringify(this.figures));
  }

  closeFigures(): void {
    this.figures = null;
  }

  destroy(): void {
    this.#storeNow();
    this.viewer.destroy();
  }

  /** A level counts before its pages are painted, so that quick steps add up. */
  get #targetScale(): number {
    return this.zoom.kind === "level" ? this.zoom.scale : this.viewer.scale;
  }

  #adopt(mode: ZoomMode): void {
    this.zoom = mode;
    clearTimeout(this.#storeTimer);
    this.#storeTimer = setTimeout(() => this.#storeNow(), STORE_AFTER_MS);
  }

  #storeNow(): void {
    if (this.#storeTimer === undefined) return;
    clearTimeout(this.#storeTimer);
    this.#storeTimer = undefined;
    storeZoom(this.#projectDir, this.zoom);
  }
}
