import type { PDFDocumentProxy } from "pdfjs-dist";

/** Opens a copy of `bytes`, or rejects when they are no PDF. `destroy()` releases the document. */
export async function openPdf(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  const { loadDocument } = await import("./renderer");
  return loadDocument(bytes);
}

/** Opens a PDF for the time of `work`. */
export async function withPdf<Result>(
  bytes: Uint8Array,
  work: (pdf: PDFDocumentProxy) => Promise<Result>,
): Promise<Result> {
  const pdf = await openPdf(bytes);
  try {
    return await work(pdf);
  } finally {
    await pdf.destroy();
  }
}
