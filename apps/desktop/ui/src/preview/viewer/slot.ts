import { releaseCanvas } from "@/kit/pdf/paint";
import type { PageRect } from "@/session/build/synctex-map";
import type { Area } from "./column";
import { whenInputIsShown } from "@/kit/input-first";
import type { ViewedDocument } from "./viewed-document";

/** The search matches of a page; `current` is the ordinal of the one that stands out. */
export interface SearchMarks {
  matches: readonly (readonly PageRect[])[];
  current: number | null;
}

/** The place of one page in the column: paper that holds a painting only while it is near. */
export class PageSlot {
  #element = box("pdf-page");
  #surface = box("pdf-surface");
  #searchMarks = box("pdf-marks");
  #syncMarks = box("pdf-marks");
  readonly #document: ViewedDocument;
  readonly #index: number;
  readonly #scale: number;
  #canvas: HTMLCanvasElement | null = null;
  /**
   * Set while the painting shown is an earlier build's, taken over to stand in for this page:
   * whether it shows this page as well. The page is painted anew only if it doesn't.
   */
  #borrowed: Promise<boolean> | null = null;
  #painting: AbortController | null = null;
  /** The source marks drawn, so that the same ones are left as they are. */
  #sourceRects = "[]";

  constructor(document: ViewedDocument, index: number, area: Area, scale: number) {
    this.#document = document;
    this.#index = index;
    this.#scale = scale;
    // Whole pixels, or the canvas would be resampled and the type blurred.
    const width = Math.floor(area.width);
    Object.assign(this.#element.style, {
      top: `${Math.round(area.y)}px`,
      width: `${width}px`,
      height: `${Math.floor(area.height)}px`,
    });
    this.#element.append(this.#surface, this.#searchMarks, this.#syncMarks);
  }

  get element(): HTMLElement {
    return this.#element;
  }

  /** Whether the slot shows a painting of its own page. */
  get isPainted(): boolean {
    return this.#canvas !== null && this.#borrowed === null;
  }

  /** Whether the slot shows a painting, if only an earlier build's. */
  get hasPicture(): boolean {
    return this.#canvas !== null;
  }

  get isEmpty(): boolean {
    return !this.#canvas && !this.#painting;
  }

  /** Never rejects: a page that fails stays empty and is tried again when it next comes near. */
  async paint(pixelRatio: number): Promise<void> {
    if (this.#painting || this.isPainted) return;
    const painting = (this.#painting = new AbortController());
    if (this.#borrowed && (await this.#borrowed)) {
      if (this.#painting !== painting) return;
      this.#painting = null;
      this.#borrowed = null;
      return;
    }
    const scale = this.#scale * pixelRatio;
    const picture = await this.#document
      .paint(this.#index, scale, painting.signal)
      .catch(() => null);
    // A key pressed meanwhile is drawn first.
    if (picture) await whenInputIsShown();
    const canvas = picture && this.#painting === painting ? canvasOf(picture) : null;
    picture?.close();
    if (this.#painting === painting) {
      this.#painting = null;
      // A page that failed keeps the picture that stands in for it.
      if (!canvas) return;
      const standIn = this.#canvas;
      this.#borrowed = null;
      this.#show(canvas);
      if (standIn) releaseCanvas(standIn);
    } else if (canvas) releaseCanvas(canvas);
  }

  /**
   * Takes the place of `other`, a slot of the same size, with its elements: the page shows this
   * slot's painting, or that of `other` when the page `looksSame`, or else that of `other` until
   * it is painted, which it is only if `stillSame` says no. Nothing else of the window changes,
   * so that only the pages that changed are drawn anew.
   */
  replace(other: PageSlot, looksSame: boolean, stillSame: Promise<boolean>): void {
    const own = this.#canvas;
    const theirs = other.#canvas;
    const earlier = other.#borrowed;
    other.#painting?.abort();
    other.#painting = null;
    other.#canvas = null;
    other.#borrowed = null;
    this.#element = other.#element;
    this.#surface = other.#surface;
    this.#searchMarks = other.#searchMarks;
    this.#syncMarks = other.#syncMarks;
    this.#sourceRects = other.#sourceRects;
    this.#searchMarks.replaceChildren();
    // One change of the element at most, and none for a page that looks the same.
    this.#show(own ?? theirs);
    if (own && theirs) releaseCanvas(theirs);
    if (own || !theirs || looksSame) this.#borrowed = null;
    else this.#borrowed = earlier ? bothTrue(earlier, stillSame) : stillSame;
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
    this.#borrowed = null;
    this.#show(null);
    this.#searchMarks.replaceChildren();
  }

  /** Clears the slot of a page that is far away, and lets the renderer forget its images too. */
  retire(): void {
    if (this.isEmpty) return;
    this.clear();
    this.#document.forget(this.#index);
  }

  markSource(rects: readonly PageRect[]): void {
    const drawn = JSON.stringify(rects);
    if (drawn === this.#sourceRects) return;
    this.#sourceRects = drawn;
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
    // Taken out and put back, a canvas would be laid out and drawn anew although it is the same.
    if (this.#surface.firstChild === canvas) return;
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

async function bothTrue(one: Promise<boolean>, other: Promise<boolean>): Promise<boolean> {
  return (await one) && (await other);
}

export function box(className: string): HTMLElement {
  return Object.assign(document.createElement("div"), { className });
}

/** A canvas that shows `picture`, which it takes over without a copy where it can. */
function canvasOf(picture: ImageBitmap): HTMLCanvasElement {
  const canvas = Object.assign(document.createElement("canvas"), {
    width: picture.width,
    height: picture.height,
  });
  const shown = canvas.getContext("bitmaprenderer");
  if (shown) shown.transferFromImageBitmap(picture);
  else canvas.getContext("2d")?.drawImage(picture, 0, 0);
  return canvas;
}
