import { PageText } from "../search/page-text";
import type { Size } from "./column";
import { painter } from "./painter";

/**
 * An open PDF with what the viewer has learned about its pages. Pages are indexed from 0. The
 * document itself lives in the painting worker, which opens, describes and paints its pages.
 */
export class ViewedDocument {
  /** In PDF points. */
  readonly sizes: Size[];
  readonly #id: number;
  readonly #signatures = new Map<number, Promise<string | null>>();
  readonly #texts = new Map<number, PageText>();
  #released = false;

  static async open(bytes: Uint8Array): Promise<ViewedDocument> {
    // The worker takes the buffer away from whoever held it.
    const copy = bytes.slice();
    const opening = painter.ask("open", { bytes: copy }, { moved: [copy.buffer] });
    const { sizes } = await opening;
    return new ViewedDocument(opening.id, sizes);
  }

  private constructor(id: number, sizes: Size[]) {
    this.#id = id;
    this.sizes = sizes;
  }

  get pageCount(): number {
    return this.sizes.length;
  }

  /** A picture of a page at `scale` pixels per point; aborting rejects. */
  paint(index: number, scale: number, signal?: AbortSignal): Promise<ImageBitmap> {
    return painter.ask("paint", { document: this.#id, index, scale }, { signal });
  }

  /** Lets the worker forget what it keeps for painting a page that is far away. */
  forget(index: number): void {
    if (!this.#released) painter.tell({ kind: "cleanup", document: this.#id, index });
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
    const known = this.#texts.get(index);
    if (known) return known;
    const runs = await painter.ask("text", { document: this.#id, index }).catch(() => null);
    const text = runs && new PageText(runs);
    if (text) this.#texts.set(index, text);
    return text;
  }

  release(): void {
    if (this.#released) return;
    this.#released = true;
    painter.tell({ kind: "close", document: this.#id });
  }

  #signature(index: number): Promise<string | null> {
    // A page that can't be described is simply painted again.
    const signature =
      this.#signatures.get(index) ??
      painter.ask("signature", { document: this.#id, index }).catch(() => null);
    this.#signatures.set(index, signature);
    return signature;
  }
}
