import { whenInputIsShown } from "@/kit/input-first";
import type { SyncTarget } from "@/session/build/synctex-map";
import { PdfSearch, type SearchStatus } from "../search/search";
import { centred, keepCentre, keepPoint, keepTop, showWholePage, type Anchor } from "./anchors";
import { Column, type Area, type Size } from "./column";
import { Layout } from "./layout";
import { followPageShadow } from "./page-shadow";
import { Pinch, type Pinching } from "./pinch";
import { scrollByKey, scrollToLines, viewOf } from "./scrolling";
import { ViewedDocument } from "./viewed-document";
import { FIT_WIDTH, level, type ZoomMode } from "./zoom";
import "./viewer.css";

export interface ViewerOptions {
  zoom?: ZoomMode;
  /** A double-click on a page (counted from 1), at a point in PDF points from its top left. */
  onLocate?(page: number, x: number, y: number): void;
  onZoom?(scale: number, mode: ZoomMode): void;
  onSearch?(status: SearchStatus): void;
}

const RESIZE_MS = 120;

/** Shows a PDF as one scrolling column in `container`, and follows its rebuilds without flicker. */
export class PdfViewer {
  readonly search: PdfSearch;
  readonly #container: HTMLElement;
  readonly #options: ViewerOptions;
  readonly #pinch: Pinch;
  readonly #lifetime = new AbortController();
  readonly #resizes = new ResizeObserver(() => this.#onResize());
  #zoom: ZoomMode;
  /** The newest document. Every layout is made of it, so no zoom or resize can lose a rebuild. */
  #document: ViewedDocument | null = null;
  #shown: Layout | null = null;
  #preparing: Layout | null = null;
  /** How the last change of zoom wants the place kept, until a layout has done so. */
  #anchor: Anchor = keepTop;
  #highlight: SyncTarget | null = null;
  /** The layout that shows the marks of `#highlight`. */
  #highlighted: Layout | null = null;
  #toReveal: SyncTarget | null = null;
  #opens = 0;
  #laidOutFor: Size = { width: 0, height: 0 };
  #resizeTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(container: HTMLElement, options: ViewerOptions = {}) {
    this.#container = container;
    this.#options = options;
    this.#zoom = options.zoom ?? FIT_WIDTH;
    this.search = new PdfSearch(container, (status) => options.onSearch?.(status));
    const { signal } = this.#lifetime;
    this.#pinch = new Pinch(
      container,
      {
        scale: () => this.#shown && this.scale,
        step: (pinching) => this.#showPinch(pinching),
        settle: ({ scale, origin }) => this.#zoomTo(level(scale), keepPoint(origin)),
      },
      signal,
    );
    container.addEventListener("keydown", (event) => scrollByKey(container, event), { signal });
    container.addEventListener("dblclick", (event) => this.#locate(event), { signal });
    this.#resizes.observe(container);
    followPageShadow(container, signal);
  }

  get document(): ViewedDocument | null {
    return this.#document;
  }

  get pageCount(): number {
    return this.#document?.pageCount ?? 0;
  }

  get zoom(): ZoomMode {
    return this.#zoom;
  }

  get scale(): number {
    return this.#pinch.current?.scale ?? this.#shown?.column.scale ?? 1;
  }

  /** Rejects, and keeps the present pages, when `bytes` are no PDF. The latest call wins. */
  async open(bytes: Uint8Array): Promise<void> {
    const number = ++this.#opens;
    const opened = await ViewedDocument.open(bytes);
    // The worker's answer comes whenever it is ready; laying the new pages out reads the window's
    // geometry and builds a column of elements, which a key typed just before would wait for.
    await whenInputIsShown();
    if (number !== this.#opens) return opened.release();
    this.#replaceDocument(opened);
    await this.layOut();
  }

  setZoom(mode: ZoomMode): void {
    this.#pinch.stop();
    this.#shown?.unstretch();
    if (mode.kind === "level") this.#zoomTo(level(mode.scale), keepCentre);
    else this.#zoomTo(mode, mode.kind === "fit-page" ? showWholePage : keepCentre);
  }

  /** Marks where a source line was typeset; null removes the marks. */
  highlight(target: SyncTarget | null): void {
    // The editor asks at every keystroke; marks drawn anew would have the page drawn anew too.
    if (sameTarget(target, this.#highlight) && this.#highlighted === this.#shown) return;
    this.#highlighted = this.#shown;
    // A page's marks are left alone when they stay where they were.
    const slots = this.#shown?.slots;
    if (this.#highlight && this.#highlight.page !== target?.page)
      slots?.[this.#highlight.page - 1]?.markSource([]);
    this.#highlight = target;
    if (target) slots?.[target.page - 1]?.markSource(target.rects);
  }

  /** Scrolls to where a source line was typeset, as soon as the newest document is shown. */
  reveal(target: SyncTarget): void {
    const column = this.#shown?.document === this.#document ? this.#shown.column : null;
    this.#toReveal = column ? null : target;
    const index = target.page - 1;
    if (column?.pages[index]) scrollToLines(this.#container, column.areaOf(index, target.rects));
  }

  /** Lays the document out anew and shows it once the visible pages are ready. */
  async layOut(): Promise<void> {
    const view = viewOf(this.#container);
    this.#laidOutFor = view;
    this.#abandonPreparing();
    // A hidden viewer catches up when it is given a size again.
    if (!this.#document || view.width === 0) return;

    const column = new Column(this.#document.sizes, this.#zoom, view);
    const layout = (this.#preparing = new Layout(this.#document, column));
    const pages = column.pagesAround(this.#viewIn(column));
    await layout.prepare(pages, this.#shown);
    await whenInputIsShown();
    if (this.#preparing === layout) this.#swapIn(layout, pages[0]);
  }

  destroy(): void {
    this.#opens++;
    this.#lifetime.abort();
    this.#resizes.disconnect();
    clearTimeout(this.#resizeTimer);
    this.#pinch.stop();
    this.search.end();
    this.#replaceDocument(null);
    this.#shown?.discard();
    this.#shown?.document.release();
    this.#shown = null;
  }

  #replaceDocument(document: ViewedDocument | null): void {
    this.#abandonPreparing();
    if (this.#document !== this.#shown?.document) this.#document?.release();
    this.#document = document;
  }

  #abandonPreparing(): void {
    const abandoned = this.#preparing;
    this.#preparing = null;
    abandoned?.discard();
  }

  #swapIn(layout: Layout, firstPage: number): void {
    const previous = this.#shown;
    // Measured again, since the reader may have scrolled while the pages were being painted.
    const view = this.#viewIn(layout.column);
    layout.show(this.#container, previous, (index) => this.search.mark(index));
    // The previous document answers until the pages standing in for new paintings are compared.
    if (previous && previous.document !== layout.document)
      void layout.compared.then(() => previous.document.release());
    this.#shown = layout;
    this.#preparing = null;
    this.#anchor = keepTop;
    this.#scrollTo(view);
    this.highlight(this.#highlight);
    this.search.follow(layout, firstPage);
    if (this.#toReveal) this.reveal(this.#toReveal);

    if (this.#pinch.current?.scale === layout.column.scale) this.#pinch.stop();
    if (this.#pinch.current) this.#showPinch(this.#pinch.current);
    else this.#options.onZoom?.(layout.column.scale, this.#zoom);
  }

  /** What the container should show of `column` for the reader to keep their place. */
  #viewIn(column: Column): Area {
    const view = viewOf(this.#container);
    if (!this.#shown) return { ...view, x: centred(column, view), y: 0 };
    const { x, y } = this.#anchor(this.#shown.column, column, view);
    return { ...view, x, y };
  }

  /** Leaves an unchanged position alone, because setting it would stop a smooth scroll. */
  #scrollTo({ x, y }: Area): void {
    const { scrollLeft, scrollTop } = this.#container;
    if (Math.hypot(x - scrollLeft, y - scrollTop) < 0.5) return;
    this.#container.scrollTo(Math.round(x), Math.round(y));
  }

  #zoomTo(mode: ZoomMode, anchor: Anchor): void {
    this.#zoom = mode;
    this.#anchor = anchor;
    void this.layOut();
  }

  #showPinch({ scale, origin }: Pinching): void {
    this.#shown?.stretch(scale, origin);
    this.#options.onZoom?.(scale, level(scale));
  }

  #locate(event: MouseEvent): void {
    const hit = this.#shown?.locate(event);
    if (hit) this.#options.onLocate?.(hit.page, hit.x, hit.y);
  }

  #onResize(): void {
    const { width, height } = viewOf(this.#container);
    const before = this.#laidOutFor;
    const heightMatters = this.#zoom.kind === "fit-page" && height !== before.height;
    if (width === 0 || (width === before.width && !heightMatters)) return;
    clearTimeout(this.#resizeTimer);
    this.#resizeTimer = setTimeout(() => void this.layOut(), before.width === 0 ? 0 : RESIZE_MS);
  }
}

function sameTarget(one: SyncTarget | null, other: SyncTarget | null): boolean {
  if (one === other) return true;
  return one?.page === other?.page && JSON.stringify(one?.rects) === JSON.stringify(other?.rects);
}
