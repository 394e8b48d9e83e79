import { clamp } from "../numbers";
import { withPdf } from "./document";
import { pagePicture } from "./paint";

/** The first page as a PNG image about `width` pixels wide; null when the PDF can't be read. */
export function firstPagePicture(bytes: Uint8Array, width = 720): Promise<Blob | null> {
  return withPdf(bytes, async (pdf) => {
    const page = await pdf.getPage(1);
    return pagePicture(page, clamp(width / page.getViewport({ scale: 1 }).width, 0.5, 3));
  }).catch(() => null);
}
