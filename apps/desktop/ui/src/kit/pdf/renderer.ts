/** pdf.js as Orvu sets it up. It is large: reach it through `openPdf`, which loads it on demand. */
import { getDocument, PDFWorker, VerbosityLevel } from "pdfjs-dist";
import type { PDFDocumentProxy } from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import { WorkerShifts } from "./worker-shifts";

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

const verbosity = VerbosityLevel.ERRORS;

/** Canvases for pdf.js in a worker, which has no document to make them in. */
class OffscreenCanvasFactory {
  create(width: number, height: number) {
    const canvas = new OffscreenCanvas(width, height);
    return { canvas, context: canvas.getContext("2d") };
  }

  reset(target: { canvas: OffscreenCanvas }, width: number, height: number): void {
    target.canvas.width = width;
    target.canvas.height = height;
  }

  destroy(target: { canvas: OffscreenCanvas | null; context: unknown }): void {
    if (target.canvas) target.canvas.width = target.canvas.height = 0;
    target.canvas = null;
    target.context = null;
  }
}

/**
 * pdf.js makes its colour filters as SVG elements of the document, which a worker hasn't got.
 * TeX's PDFs use none of them; a page that does is painted without the filter.
 */
class NoFilters {
  addFilter = () => "none";
  addHCMFilter = () => "none";
  addAlphaFilter = () => "none";
  addLuminosityFilter = () => "none";
  addHighlightHCMFilter = () => "none";
  destroy(): void {
    // Nothing was made.
  }
}

const IN_WORKER = typeof document === "undefined";
const WORKER_FACTORIES = IN_WORKER
  ? { CanvasFactory: OffscreenCanvasFactory, FilterFactory: NoFilters }
  : {};

/**
 * One worker serves many documents: starting one would cost every rebuild more than its painting.
 * But it keeps some of every document it has opened, also after the document is destroyed: half
 * a megabyte of a thesis, so that 200 rebuilds left it over a hundred megabytes larger. A fresh
 * worker, started one document ahead, therefore takes over now and then. Inside a worker, which
 * its owner hands over to a fresh one in the same way and which takes its own pdf.js worker along,
 * a spare started here would never serve a document: one pdf.js worker serves them all.
 */
const DOCUMENTS_PER_WORKER = IN_WORKER ? Infinity : 10;
const shifts = new WorkerShifts(DOCUMENTS_PER_WORKER, {
  start() {
    const port = new Worker(workerUrl, { type: "module" });
    return { port, pdfWorker: PDFWorker.create({ port, verbosity }) };
  },
  stop({ port, pdfWorker }) {
    pdfWorker.destroy();
    port.terminate();
  },
});

export async function loadDocument(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  const { worker, close } = shifts.open();
  const task = getDocument({
    // The worker takes the buffer away from whoever held it.
    data: bytes.slice(),
    worker: worker.pdfWorker,
    verbosity,
    BinaryDataFactory: BundledData,
    useWorkerFetch: false,
    useSystemFonts: false,
    // Glyphs are drawn as paths. Each font handed to WebKit as a web font cost tens of
    // milliseconds to load, and again to drop with its document, so that a rebuild's pages took
    // several times as long to come as their painting.
    disableFontFace: true,
    isEvalSupported: false,
    ...WORKER_FACTORIES,
  });
  // The document's `destroy` ends in its task's.
  const destroy = task.destroy.bind(task);
  task.destroy = () => destroy().finally(close);
  try {
    return await task.promise;
  } catch (error) {
    await task.destroy();
    throw error;
  }
}
