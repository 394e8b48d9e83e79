/** pdf.js as Orvu sets it up. It is large: reach it through `openPdf`, which loads it on demand. */
import { getDocument, GlobalWorkerOptions, PDFWorker, VerbosityLevel } from "pdfjs-dist";
import type { PDFDocumentProxy } from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

export { OPS } from "pdfjs-dist";

/** Character maps, the standard fonts and image decoders, which only some PDFs need. */
const DATA_URLS = import.meta.glob<string>(
  "@pdfjs/{cmaps/*.bcmap,standard_fonts/*.{pfb,ttf},wasm/*.wasm}",
  { query: "?url&no-inline", import: "default", eager: true, exhaustive: true },
);

class BundledData {
  async fetch({ filename }: { filename: string }): Promise<Uint8Array> {
    const entry = Object.entries(DATA_URLS).find(([path]) => path.endsWith(`/${filename}`));
    if (!entry) throw new Error(`The PDF renderer has no file ${filename}.`);
    const response = await fetch(entry[1]);
    return new Uint8Array(await response.arrayBuffer());
  }
}

// One worker serves all documents: starting one would cost every rebuild more than its painting.
GlobalWorkerOptions.workerPort = new Worker(workerUrl, { type: "module" });
const verbosity = VerbosityLevel.ERRORS;
const worker = PDFWorker.create({ port: GlobalWorkerOptions.workerPort, verbosity });

export async function loadDocument(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  const task = getDocument({
    // The worker takes the buffer away from whoever held it.
    data: bytes.slice(),
    worker,
    verbosity,
    BinaryDataFactory: BundledData,
    useWorkerFetch: false,
    useSystemFonts: false,
    // Glyphs are drawn as paths. Each font handed to WebKit as a web font cost tens of
    // milliseconds to load, and again to drop with its document, so that a rebuild's pages took
    // several times as long to come as their painting.
    disableFontFace: true,
    isEvalSupported: false,
  });
  try {
    return await task.promise;
  } catch (error) {
    await task.destroy();
    throw error;
  }
}
