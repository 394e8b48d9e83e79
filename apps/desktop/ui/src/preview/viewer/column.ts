import { clamp } from "@/kit/numbers";
import type { PageRect } from "@/session/build/synctex-map";
import type { ZoomMode } from "./zoom";

export interface Size {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

/** A rectangle of the scrolled content in CSS pixels. The visible one is called the view. */
export interface Area extends Point, Size {}

/** The free space around the pages. */
export const MARGIN = 24;
const GAP = 20;
const SMALLEST_FIT = 0.25;
const LARGEST_FIT = 2;

/** Where the pages stand in the scrolling column at one scale. Pages are indexed from 0. */
export class Column {
  readonly scale: number;
  readonly pages: Area[] = [];
  readonly width: number;
  readonly height: number;
  /** Whether the column is wider than its container. */
  readonly overflows: boolean;

  /** `sizes` are in PDF points. */
  constructor(sizes: readonly Size[], mode: ZoomMode, container: Size) {
    const widest = Math.max(...sizes.map((size) => size.width));
    const tallest = Math.max(...sizes.map((size) => size.height));
    this.scale = scaleOf(mode, { width: widest, height: tallest }, container);
    const needed = widest * this.scale + 2 * MARGIN;
    this.overflows = needed > container.width + 0.5;
    this.width = this.overflows ? Math.ceil(needed) : container.width;

    let y = MARGIN;
    for (const size of sizes) {
      const width = size.width * this.scale;
      const height = size.height * this.scale;
      this.pages.push({ x: (this.width - width) / 2, y, width, height });
      y += height + GAP;
    }
    this.height = y - GAP + MARGIN;
  }

  /** The page at a height of the content; a gap belongs to the page above it. */
  pageAt(y: number): number {
    const index = this.pages.findLastIndex((page) => page.y <= y);
    return Math.max(index, 0);
  }

  /** The pages that `view` shows, and one more on either side. */
  pagesAround(view: Area): number[] {
    const shown = this.pages.findIndex((page) => page.y + page.height >= view.y);
    const last = Math.min(this.pageAt(view.y + view.height) + 1, this.pages.length - 1);
    const first = Math.max((shown < 0 ? last : shown) - 1, 0);
    return Array.from({ length: last - first + 1 }, (_, offset) => first + offset);
  }

  /** What `rects` of a page span together; the whole page when there are none. */
  areaOf(index: number, rects: readonly PageRect[]): Area {
    const page = this.pages[index];
    if (rects.length === 0) return page;
    const left = Math.min(...rects.map((rect) => rect.x));
    const top = Math.min(...rects.map((rect) => rect.y));
    const right = Math.max(...rects.map((rect) => rect.x + rect.width));
    const bottom = Math.max(...rects.map((rect) => rect.y + rect.height));
    return {
      x: page.x + left * this.scale,
      y: page.y + top * this.scale,
      width: (right - left) * this.scale,
      height: (bottom - top) * this.scale,
    };
  }
}

/** Whether two columns place every page at the same place and size. */
export function sameColumn(a: Column, b: Column): boolean {
  const same = (one: Area, other: Area) =>
    one.x === other.x &&
    one.y === other.y &&
    one.width === other.width &&
    one.height === other.height;
  const alike = a.scale === b.scale && a.width === b.width && a.height === b.height;
  return (
    alike &&
    a.pages.length === b.pages.length &&
    a.pages.every((page, index) => same(page, b.pages[index]))
  );
}

function scaleOf(mode: ZoomMode, page: Size, container: Size): number {
  if (mode.kind === "level") return mode.scale;
  const fitWidth = clamp((container.width - 2 * MARGIN) / page.width, SMALLEST_FIT, LARGEST_FIT);
  if (mode.kind === "fit-width") return fitWidth;
  return clamp((container.height - 2 * MARGIN) / page.height, SMALLEST_FIT, fitWidth);
}
