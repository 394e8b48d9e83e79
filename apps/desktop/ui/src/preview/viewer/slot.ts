import type { PDFPageProxy } from "pdfjs-dist";
import { paintPage, releaseCanvas } from "@/kit/pdf/paint";
import type { PageRect } from "@/session/build/synctex-map";
import type { Area } from "./column";

/** The search matches of a page; `current` is the ordinal of the one that stands out. */
export interface SearchMarks {
  matches: readonly (readonly PageRect[])[];
  current: number | null;
}

/** The place of one page in the column: paper that holds a painting only while it is near. */
export class PageSlot {
  readonly element = box("pdf-page");
  readonly #surface = box("pdf-surface");
  readonly #searchMarks = box("pdf-marks");
  readonly #syncMarks = box("pdf-marks");
  readonly #page: PDFPageProxy;
  readonly #scale: number;
  #canvas: HTMLCanvasElement | null = null;
  #painting: AbortController | null = null;

  constructor(page: PDFPageProxy, area: Area, scale: number) {
    this.#page = page;
    this.#scale = scale;
    // Whole pixels, or the canvas would be resampled and the type blurred.
    const width = Math.floor(area.width);
    Object.assign(this.element.style, {
      top: `${Math.round(area.y)}px`,
      width: `${width}px`,
      height: `${Math.floor(area.height)}px`,
    });
    this.element.append(this.#surface, this.#searchMarks, this.#syncMarks);
  }

  get isPainted(): boolean {
    return this.#canvas !== null;
  }

  get isEmpty(): boolean {
    return !this.#canvas && !this.#painting;
  }

  /** Never rejects: a page that fails stays empty and is tried again when it next comes near. */
  async paint(pixelRatio: number): Promise<void> {
    if (!this.isEmpty) return;
    const painting = (this.#painting = new AbortController());
    const options = { signal: painting.signal, round: Math.floor };
    const canvas = await paintPage(this.#page, this.#scale * pixelRatio, options).catch(() => null);
    if (this.#painting === painting) {
      this.#painting = null;
      this.#show(canvas);
    } else if (canvas) releaseCanvas(canvas);
  }

  /** Moves the painting of an equal page over. */
  takeFrom(other: PageSlot): void {
    this.#show(other.#canvas);
    other.#canvas = null;
  }

  clear(): void {
    if (this.isEmpty) return;
    const painting = this.#painting;
    this.#painting = null;
    painting?.abort();
    if (this.#canvas) releaseCanvas(this.#canvas);
    this.#show(null);
    this.#searchMarks.replaceChildren();
  }

  /** Clears the slot of a page that is far away, and lets the renderer forget its images too. */
  retire(): void {
    if (this.isEmpty) return;
    this.clear();
    this.#page.cleanup();
  }

  markSource(rects: readonly PageRect[]): void {
    this.#syncMarks.replaceChildren(...rects.map((rect) => this.#mark(rect, "pdf-sync", 2)));
  }

  markMatches({ matches, current }: SearchMarks): void {
    if (this.isEmpty) return;
    const marks = matches.flatMap((rects, ordinal) =>
      rects.map((rect) => this.#mark(rect, `pdf-match${ordinal === current ? " current" : ""}`, 1)),
    );
    this.#searchMarks.replaceChildren(...marks);
  }

  #show(canvas: HTMLCanvasElement | null): void {
    this.#canvas = canvas;
    this.#surface.replaceChildren(...(canvas ? [canvas] : []));
  }

  #mark({ x, y, width, height }: PageRect, className: string, outset: number): HTMLElement {
    const mark = box(className);
    Object.assign(mark.style, {
      left: `${x * this.#scale - outset}px`,
      top: `${y * this.#scale - outset}px`,
      width: `${width * this.#scale + 2 * outset}px`,
      height: `${height * this.#scale + 2 * outset}px`,
    });
    return mark;
  }
}

export function box(className: string): HTMLElement {
  return Object.assign(document.createElement("div"), { className });
}
