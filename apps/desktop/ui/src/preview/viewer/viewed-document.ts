import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import { openPdf } from "@/kit/pdf/document";
import { readPageText, type PageText } from "../search/page-text";
import type { Size } from "./column";
import { pageSignature } from "./signature";

/** An open PDF with what the viewer has learned about its pages. Pages are indexed from 0. */
export class ViewedDocument {
  /** In PDF points. */
  readonly sizes: Size[];
  readonly pages: readonly PDFPageProxy[];
  readonly #pdf: PDFDocumentProxy;
  readonly #signatures = new Map<number, Promise<string | null>>();
  readonly #texts = new Map<number, PageText>();

  static async open(bytes: Uint8Array): Promise<ViewedDocument> {
    const pdf = await openPdf(bytes);
    try {
      const pages = Array.from({ length: pdf.numPages }, (_, index) => pdf.getPage(index + 1));
      if (pages.length === 0) throw new Error("The PDF has no pages.");
      return new ViewedDocument(pdf, await Promise.all(pages));
    } catch (error) {
      await pdf.destroy();
      throw error;
    }
  }

  private constructor(pdf: PDFDocumentProxy, pages: PDFPageProxy[]) {
    this.#pdf = pdf;
    this.pages = pages;
    this.sizes = pages.map((page) => page.getViewport({ scale: 1 }));
  }

  /** Whether a page looks as it did in `earlier`. If so, its text is taken over from there. */
  async inherits(index: number, earlier: ViewedDocument): Promise<boolean> {
    if (earlier === this) return true;
    const [ours, theirs] = await Promise.all([this.#signature(index), earlier.#signature(index)]);
    if (ours === null || ours !== theirs) return false;
    const text = earlier.#texts.get(index);
    if (text) this.#texts.set(index, text);
    return true;
  }

  hasText(index: number): boolean {
    return this.#texts.has(index);
  }

  /** Null when the page's text can't be read. */
  async text(index: number): Promise<PageText | null> {
    const text =
      this.#texts.get(index) ?? (await readPageText(this.pages[index]).catch(() => null));
    if (text) this.#texts.set(index, text);
    return text;
  }

  release(): void {
    void this.#pdf.destroy();
  }

  #signature(index: number): Promise<string | null> {
    // A page that can't be described is simply painted again.
    const signature =
      this.#signatures.get(index) ?? pageSignature(this.pages[index]).catch(() => null);
    this.#signatures.set(index, signature);
    return signature;
  }
}
