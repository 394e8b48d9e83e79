import type { PDFPageProxy } from "pdfjs-dist";

const MAX_CANVAS_PIXELS = 4096 * 4096;

export interface PaintOptions {
  /** Aborting stops the work and rejects. */
  signal?: AbortSignal;
  /** How a fractional size becomes whole pixels. */
  round?: (size: number) => number;
}

/**
 * Paints a page on white at `scale` pixels per point, or at less when the canvas would grow too
 * large. Give the canvas to `releaseCanvas` when done with it.
 */
export async function paintPage(
  page: PDFPageProxy,
  scale: number,
  { signal, round = Math.ceil }: PaintOptions = {},
): Promise<HTMLCanvasElement> {
  signal?.throwIfAborted();
  const { width, height } = page.getViewport({ scale: 1 });
  const greatest = Math.sqrt(MAX_CANVAS_PIXELS / (width * height));
  const viewport = page.getViewport({ scale: Math.min(scale, greatest) });
  const canvas = document.createElement("canvas");
  canvas.width = round(viewport.width);
  canvas.height = round(viewport.height);

  const task = page.render({ canvas, viewport });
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

/** Frees a canvas's pixels now instead of at some later garbage collection. */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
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
