/// <reference lib="webworker" />
/**
 * Opens and paints the preview's PDFs away from the page's thread, which then only puts the
 * pictures up: pdf.js painted on that thread, in slices that each held a keystroke up.
 */
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import { paintPicture } from "@/kit/pdf/paint";
import { loadDocument } from "@/kit/pdf/renderer";
import { readTextRuns } from "../search/page-text";
import type { PageAnswers, PageReply, PageRequest } from "./page-protocol";
import { pageSignature } from "./signature";

const scope = self as unknown as DedicatedWorkerGlobalScope;

interface Opened {
  pdf: PDFDocumentProxy;
  pages: PDFPageProxy[];
}

/** The documents by the id of the message that opened them. */
const documents = new Map<number, Opened>();
const paintings = new Map<number, AbortController>();

async function open(bytes: Uint8Array): Promise<Opened> {
  const pdf = await loadDocument(bytes);
  try {
    const pages = Array.from({ length: pdf.numPages }, (_, index) => pdf.getPage(index + 1));
    if (pages.length === 0) throw new Error("The PDF has no pages.");
    return { pdf, pages: await Promise.all(pages) };
  } catch (error) {
    await pdf.destroy();
    throw error;
  }
}

function pageOf(document: number, index: number): PDFPageProxy {
  const page = documents.get(document)?.pages[index];
  if (!page) throw new Error("The PDF was closed.");
  return page;
}

async function paint(id: number, page: PDFPageProxy, scale: number): Promise<ImageBitmap> {
  const painting = new AbortController();
  paintings.set(id, painting);
  try {
    // Whole pixels, or the picture would be resampled and the type blurred. The page's element
    // gives the paper its colour.
    const options = { signal: painting.signal, round: Math.floor, clear: true };
    return await paintPicture(page, scale, options);
  } finally {
    paintings.delete(id);
  }
}

type Asked = Exclude<PageRequest, { kind: "cancel" | "cleanup" | "close" }>;

async function answer(request: Asked): Promise<PageAnswers[Asked["kind"]]> {
  switch (request.kind) {
    case "open": {
      const opened = await open(request.bytes);
      documents.set(request.id, opened);
      const sizes = opened.pages.map((page) => page.getViewport({ scale: 1 }));
      return { sizes: sizes.map(({ width, height }) => ({ width, height })) };
    }
    case "paint":
      return paint(request.id, pageOf(request.document, request.index), request.scale);
    case "signature":
      return pageSignature(pageOf(request.document, request.index));
    case "text":
      return readTextRuns(pageOf(request.document, request.index));
  }
}

scope.onmessage = async ({ data }: MessageEvent<PageRequest | { sourceName?: string }>) => {
  // pdf.js's own messages travel on other ports.
  if (!("kind" in data)) return;
  const request = data;
  if (request.kind === "cancel") return paintings.get(request.id)?.abort();
  if (request.kind === "cleanup")
    return documents.get(request.document)?.pages[request.index]?.cleanup();
  if (request.kind === "close") {
    const opened = documents.get(request.document);
    documents.delete(request.document);
    return void opened?.pdf.destroy();
  }
  let reply: PageReply;
  try {
    const value = await answer(request);
    reply = { id: request.id, value };
  } catch (failure) {
    reply = {
      id: request.id,
      failure: failure instanceof Error ? failure.message : String(failure),
    };
  }
  const moved = "value" in reply && reply.value instanceof ImageBitmap ? [reply.value] : [];
  scope.postMessage(reply, moved);
};
