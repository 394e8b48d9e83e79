import { clamp } from "../numbers";
import { withPdf } from "./document";
import { pagePicture } from "./paint";

/**
 * The first page as a PNG image about `width` pixels wide; null when the PDF can't be read, or
 * when `signal` aborts first.
 */
export function firstPagePicture(
  bytes: Uint8Array,
  width = 720,
  signal?: AbortSignal,
): Promise<Blob | null> {
  return withPdf(bytes, async (pdf) => {
    signal?.throwIfAborted();
    const page = await pdf.getPage(1);
    return pagePicture(page, clamp(width / page.getViewport({ scale: 1 }).width, 0.5, 3), signal);
  }).catch(() => null);
}
