import type { PDFPageProxy } from "pdfjs-dist";

const MAX_CANVAS_PIXELS = 4096 * 4096;

export interface PaintOptions {
  /** Aborting stops the work and rejects. */
  signal?: AbortSignal;
  /** How a fractional size becomes whole pixels. */
  round?: (size: number) => number;
  /** Leaves the paper clear, for whatever lies beneath the picture to show through. */
  clear?: boolean;
}

type Canvas = HTMLCanvasElement | OffscreenCanvas;

/**
 * Paints a page on white, or on nothing when `clear`, at `scale` pixels per point, or at less when the canvas would grow too
 * large, onto a canvas that `make` gives for the size.
 */
async function paintOn<Made extends Canvas>(
  page: PDFPageProxy,
  scale: number,
  make: (width: number, height: number) => Made,
  { signal, round = Math.ceil, clear = false }: PaintOptions,
): Promise<Made> {
  signal?.throwIfAborted();
  const { width, height } = page.getViewport({ scale: 1 });
  const greatest = Math.sqrt(MAX_CANVAS_PIXELS / (width * height));
  const viewport = page.getViewport({ scale: Math.min(scale, greatest) });
  const canvas = make(round(viewport.width), round(viewport.height));

  const background = clear ? "transparent" : undefined;
  // pdf.js takes an offscreen canvas through its context only.
  const task =
    canvas instanceof OffscreenCanvas
      ? page.render({
          canvas: null,
          canvasContext: canvas.getContext("2d") as unknown as CanvasRenderingContext2D,
          viewport,
          background,
        })
      : page.render({ canvas, viewport, background });
  const cancel = () => task.cancel();
  signal?.addEventListener("abort", cancel);
  try {
    await task.promise;
    signal?.throwIfAborted();
    return canvas;
  } catch (error) {
    releaseCanvas(canvas);
    throw error;
  } finally {
    signal?.removeEventListener("abort", cancel);
  }
}

/** `paintOn` a canvas of the page. Give the canvas to `releaseCanvas` when done with it. */
export function paintPage(
  page: PDFPageProxy,
  scale: number,
  options: PaintOptions = {},
): Promise<HTMLCanvasElement> {
  const make = (width: number, height: number) =>
    Object.assign(document.createElement("canvas"), { width, height });
  return paintOn(page, scale, make, options);
}

/** `paintOn` a canvas of no document, as a worker does, and answers the picture. */
export async function paintPicture(
  page: PDFPageProxy,
  scale: number,
  options: PaintOptions = {},
): Promise<ImageBitmap> {
  const make = (width: number, height: number) => new OffscreenCanvas(width, height);
  const canvas = await paintOn(page, scale, make, options);
  const picture = canvas.transferToImageBitmap();
  releaseCanvas(canvas);
  return picture;
}

/** Frees a canvas's pixels now instead of at some later garbage collection. */
export function releaseCanvas(canvas: Canvas): void {
  // A picture that a canvas shows is let go by handing its context none.
  if (!(canvas instanceof OffscreenCanvas) && canvas.width > 0) {
    canvas.getContext("bitmaprenderer")?.transferFromImageBitmap(null);
  }
  canvas.width = 0;
  canvas.height = 0;
}

/** A page as a PNG image at `scale` pixels per point. Aborting `signal` stops the painting. */
export async function pagePicture(
  page: PDFPageProxy,
  scale: number,
  signal?: AbortSignal,
): Promise<Blob> {
  const canvas = await paintPage(page, scale, { signal });
  const picture = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  releaseCanvas(canvas);
  if (!picture) throw new Error("The page couldn't be turned into a picture.");
  return picture;
}
