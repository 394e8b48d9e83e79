/** A rectangle in PDF points, measured from the page's top left corner. */
export interface PageRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where a source line was typeset. Pages count from 1. */
export interface SyncTarget {
  page: number;
  rects: PageRect[];
}

export interface SourcePosition {
  file: string;
  line: number;
}

/** The point in a typeset line from which on the material came from a source position. */
export interface Mark extends SourcePosition {
  x: number;
}

/** A typeset line with the marks that lead into the project. */
export interface LineBox {
  rect: PageRect;
  marks: Mark[];
}

const FORWARD_REACH = 8;

/** Maps between the project's source lines and places in one PDF. */
export class SyncTexMap {
  readonly #pages = new Map<number, LineBox[]>();
  /** By file and line: the first page that shows something of that line. */
  readonly #targets = new Map<string, Map<number, SyncTarget>>();

  get pageCount(): number {
    return this.#pages.size;
  }

  /** Pages must be added in ascending order. */
  addPage(page: number, boxes: LineBox[]): void {
    this.#pages.set(page, boxes);
    for (const { rect, marks } of boxes) {
      for (const mark of marks) this.#index(mark, page, rect);
    }
  }

  /** Where `line` or else the nearest line within reach was typeset, a later one first. */
  forward(path: string, line: number): SyncTarget | null {
    const lines = this.#targets.get(path);
    for (let distance = 0; lines && distance <= FORWARD_REACH; distance++) {
      const target = lines.get(line + distance) ?? lines.get(line - distance);
      if (target) return target;
    }
    return null;
  }

  /** The source of what stands nearest to a point of a page. */
  inverse(page: number, x: number, y: number): SourcePosition | null {
    const boxes = this.#pages.get(page)?.filter(({ marks }) => marks.length > 0) ?? [];
    if (boxes.length === 0) return null;
    const distance = ({ rect }: LineBox) => Math.max(rect.y - y, y - rect.y - rect.height, 0);
    const { marks } = boxes.reduce((best, box) => (distance(box) < distance(best) ? box : best));
    const passed = marks.filter((mark) => mark.x <= x).sort((a, b) => a.x - b.x);
    const { file, line } = passed.at(-1) ?? marks[0];
    return { file, line };
  }

  #index({ file, line }: Mark, page: number, rect: PageRect): void {
    let lines = this.#targets.get(file);
    if (!lines) this.#targets.set(file, (lines = new Map()));
    const target = lines.get(line);
    if (!target) lines.set(line, { page, rects: [rect] });
    else if (target.page === page && target.rects.at(-1) !== rect) target.rects.push(rect);
  }
}
