import { sameColumn, type Column, type Point } from "./column";
import { box, PageSlot } from "./slot";
import type { ViewedDocument } from "./viewed-document";

/** Pages within this distance above and below the view hold a painting. */
const PAINTED_MARGIN = "150% 0px";
const CHANGED = Promise.resolve(false);

/**
 * One document at one scale, as elements. It is prepared out of sight and then takes the place of
 * the previous layout in a single step, so that the reader never sees a blank page.
 */
export class Layout {
  readonly document: ViewedDocument;
  readonly column: Column;
  readonly slots: readonly PageSlot[];
  #layer = box("pdf-layer");
  readonly #pixelRatio = devicePixelRatio;
  readonly #unchanged: number[] = [];
  /** For the pages painted in the previous layout but not prepared here: whether each looks the same. */
  readonly #stillSame = new Map<number, Promise<boolean>>();
  #observer: IntersectionObserver | undefined;
  #discarded = false;

  constructor(document: ViewedDocument, column: Column) {
    this.document = document;
    this.column = column;
    this.slots = column.pages.map(
      (area, index) => new PageSlot(document, index, area, column.scale),
    );
    this.#layer.style.height = `${column.height}px`;
    if (column.overflows) this.#layer.style.width = `${column.width}px`;
    this.#layer.append(...this.slots.map((slot) => slot.element));
  }

  /** Paints `pages`, except those whose painting in `previous` will do. */
  async prepare(pages: readonly number[], previous: Layout | null): Promise<void> {
    const comparable =
      previous?.column.scale === this.column.scale && previous.#pixelRatio === this.#pixelRatio;
    const preparePage = async (index: number) => {
      const reusable =
        comparable &&
        previous.slots.at(index)?.isPainted &&
        (await this.document.inherits(index, previous.document));
      if (reusable) this.#unchanged.push(index);
      else if (!this.#discarded) await this.slots[index].paint(this.#pixelRatio);
    };
    await Promise.all(pages.map(preparePage));
    // The pages near the view that the previous layout had painted keep their pictures until
    // they are known to have changed, and then until they are painted again. They are compared
    // once the pages in view are ready, which they would otherwise wait for in the worker.
    if (comparable && !this.#discarded) {
      previous.slots.forEach((slot, index) => {
        if (slot.hasPicture && !pages.includes(index))
          this.#stillSame.set(index, this.document.inherits(index, previous.document));
      });
    }
  }

  /** Settles once the pages that stand in for their new paintings have been compared. */
  get compared(): Promise<unknown> {
    return Promise.all(this.#stillSame.values());
  }

  /** Takes the place of `previous`. `onNear` is told of each page that comes close to the view. */
  show(container: HTMLElement, previous: Layout | null, onNear: (index: number) => void): void {
    if (previous && this.#fits(previous)) {
      // A rebuild whose pages all keep their size: only the pictures change, in the same elements.
      this.slots.forEach((slot, index) => {
        const stillSame = this.#stillSame.get(index) ?? CHANGED;
        slot.replace(previous.slots[index], this.#unchanged.includes(index), stillSame);
      });
      this.#layer = previous.#layer;
      previous.discard({ keepLayer: true });
    } else {
      if (previous) {
        for (const index of this.#unchanged) this.slots[index].takeFrom(previous.slots[index]);
        previous.discard();
      }
      container.append(this.#layer);
    }

    const indexes = new Map(this.slots.map((slot, index) => [slot.element as Element, index]));
    const follow = ({ target, isIntersecting }: IntersectionObserverEntry) => {
      const index = indexes.get(target);
      if (index === undefined || this.#discarded) return;
      if (!isIntersecting) return this.slots[index].retire();
      void this.slots[index].paint(this.#pixelRatio);
      onNear(index);
    };
    this.#observer = new IntersectionObserver((entries) => entries.forEach(follow), {
      root: container,
      rootMargin: PAINTED_MARGIN,
    });
    for (const { element } of this.slots) this.#observer.observe(element);
  }

  /** Shows the present paintings at another scale, until a layout for that scale is ready. */
  stretch(scale: number, origin: Point): void {
    this.#layer.style.transformOrigin = `${origin.x}px ${origin.y}px`;
    this.#layer.style.transform = `scale(${scale / this.column.scale})`;
  }

  unstretch(): void {
    this.#layer.style.transform = "";
  }

  /** The page (counted from 1) and the point on it, in PDF points, that a click hit. */
  locate({ target, clientX, clientY }: MouseEvent): (Point & { page: number }) | null {
    const index = this.slots.findIndex(({ element }) => element.contains(target as Node));
    if (index < 0) return null;
    const { left, top } = this.slots[index].element.getBoundingClientRect();
    const { scale } = this.column;
    return { page: index + 1, x: (clientX - left) / scale, y: (clientY - top) / scale };
  }

  /** With `keepLayer`, a successor has taken the elements over. */
  discard({ keepLayer = false } = {}): void {
    this.#discarded = true;
    this.#observer?.disconnect();
    if (keepLayer) return;
    for (const slot of this.slots) slot.clear();
    this.#layer.remove();
  }

  /** Whether this layout can take over the elements of `previous`, which is on the screen. */
  #fits(previous: Layout): boolean {
    const shown = previous.#layer.isConnected && !previous.#discarded;
    const sharp = previous.#pixelRatio === this.#pixelRatio;
    return shown && sharp && sameColumn(previous.column, this.column);
  }
}
