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

/**
 * The typeset lines of a PDF in flat arrays, in page order. A thesis has a hundred thousand of
 * them: as objects they weighed on the page's heap after every build, as arrays they are a few
 * buffers that pass from a worker to the page without a copy.
 */
export interface SyncTexTables {
  files: string[];
  /** Per line box: its page, its rectangle (x, y, width, height), and where its marks begin. */
  boxPages: Int32Array<ArrayBuffer>;
  boxRects: Float64Array<ArrayBuffer>;
  /** One more entry than there are boxes: the marks of box `b` are `firstMark[b]` to `[b + 1]`. */
  firstMark: Int32Array<ArrayBuffer>;
  markX: Float64Array<ArrayBuffer>;
  /** An index into `files`. */
  markFile: Int32Array<ArrayBuffer>;
  markLine: Int32Array<ArrayBuffer>;
}

/** The buffers of `tables`, to be handed over rather than copied. */
export function buffersOf(tables: SyncTexTables): ArrayBuffer[] {
  const { boxPages, boxRects, firstMark, markX, markFile, markLine } = tables;
  return [boxPages, boxRects, firstMark, markX, markFile, markLine].map(({ buffer }) => buffer);
}

/** Gathers line boxes, page by page, into tables. */
export class SyncTexTablesBuilder {
  readonly #files = new Map<string, number>();
  readonly #boxPages: number[] = [];
  readonly #boxRects: number[] = [];
  readonly #firstMark: number[] = [];
  readonly #markX: number[] = [];
  readonly #markFile: number[] = [];
  readonly #markLine: number[] = [];

  /** Pages must be added in ascending order. */
  addPage(page: number, boxes: LineBox[]): void {
    for (const { rect, marks } of boxes) {
      this.#boxPages.push(page);
      this.#boxRects.push(rect.x, rect.y, rect.width, rect.height);
      this.#firstMark.push(this.#markX.length);
      for (const { x, file, line } of marks) {
        this.#markX.push(x);
        this.#markFile.push(this.#fileIndex(file));
        this.#markLine.push(line);
      }
    }
  }

  tables(): SyncTexTables {
    return {
      files: [...this.#files.keys()],
      boxPages: Int32Array.from(this.#boxPages),
      boxRects: Float64Array.from(this.#boxRects),
      firstMark: Int32Array.from([...this.#firstMark, this.#markX.length]),
      markX: Float64Array.from(this.#markX),
      markFile: Int32Array.from(this.#markFile),
      markLine: Int32Array.from(this.#markLine),
    };
  }

  #fileIndex(file: string): number {
    let index = this.#files.get(file);
    if (index === undefined) this.#files.set(file, (index = this.#files.size));
    return index;
  }
}

const FORWARD_REACH = 8;
/** Above any line number that TeX counts, so that file and line make one key. */
const LINES_PER_FILE = 2 ** 31;

/** Maps between the project's source lines and places in one PDF. */
export class SyncTexMap {
  readonly #tables: SyncTexTables;
  /** The boxes of each page, as a range of box indices. */
  readonly #pages = new Map<number, { first: number; end: number }>();
  /** By file and line: the first box that has a mark of that line. Made on the first question. */
  #firstBoxes: Map<number, number> | null = null;
  /** Answers given, so that asking twice for a line answers the same target. */
  readonly #targets = new Map<number, SyncTarget>();

  constructor(tables: SyncTexTables) {
    this.#tables = tables;
    const { boxPages } = tables;
    for (let box = 0; box < boxPages.length; box++) {
      const range = this.#pages.get(boxPages[box]);
      if (range) range.end = box + 1;
      else this.#pages.set(boxPages[box], { first: box, end: box + 1 });
    }
  }

  get pageCount(): number {
    return this.#pages.size;
  }

  /** Where `line` or else the nearest line within reach was typeset, a later one first. */
  forward(path: string, line: number): SyncTarget | null {
    const file = this.#tables.files.indexOf(path);
    for (let distance = 0; file >= 0 && distance <= FORWARD_REACH; distance++) {
      const target = this.#target(file, line + distance) ?? this.#target(file, line - distance);
      if (target) return target;
    }
    return null;
  }

  /** The source of what stands nearest to a point of a page. */
  inverse(page: number, x: number, y: number): SourcePosition | null {
    const { firstMark, markX, markFile, markLine, files } = this.#tables;
    const range = this.#pages.get(page);
    let nearest = -1;
    let nearestDistance = Infinity;
    for (let box = range?.first ?? 0; range && box < range.end; box++) {
      if (firstMark[box] === firstMark[box + 1]) continue;
      const { y: top, height } = this.#rect(box);
      const distance = Math.max(top - y, y - top - height, 0);
      if (distance < nearestDistance) [nearest, nearestDistance] = [box, distance];
    }
    if (nearest < 0) return null;

    const first = firstMark[nearest];
    const end = firstMark[nearest + 1];
    const file = this.#mainFileOf(first, end);
    // Of the file's marks, the rightmost left of the point, and of marks at one place, the last;
    // with none to the left, the nearest.
    let chosen = -1;
    for (let mark = first; mark < end; mark++) {
      if (markFile[mark] !== file) continue;
      const left = markX[mark] <= x;
      const chosenLeft = chosen >= 0 && markX[chosen] <= x;
      const better =
        chosen < 0 ||
        (left && (!chosenLeft || markX[mark] >= markX[chosen])) ||
        (!left && !chosenLeft && markX[mark] < markX[chosen]);
      if (better) chosen = mark;
    }
    return { file: files[file], line: markLine[chosen] };
  }

  /**
   * The file that most of the marks in `first` to `end` name. A line can begin with another
   * file's marks: the \clearpage after an included chapter ends its last paragraph there.
   * A tie goes to the file named last.
   */
  #mainFileOf(first: number, end: number): number {
    const { markFile } = this.#tables;
    const counts = new Map<number, number>();
    let best = markFile[first];
    for (let mark = first; mark < end; mark++) {
      const count = (counts.get(markFile[mark]) ?? 0) + 1;
      counts.set(markFile[mark], count);
      if (count >= (counts.get(best) ?? 0)) best = markFile[mark];
    }
    return best;
  }

  #target(file: number, line: number): SyncTarget | null {
    const key = file * LINES_PER_FILE + line;
    const known = this.#targets.get(key);
    if (known) return known;
    const first = (this.#firstBoxes ??= this.#indexFirstBoxes()).get(key);
    if (first === undefined) return null;

    const { boxPages } = this.#tables;
    const page = boxPages[first];
    const rects: PageRect[] = [];
    for (let box = first; box < boxPages.length && boxPages[box] === page; box++) {
      if (this.#hasMark(box, file, line)) rects.push(this.#rect(box));
    }
    const target = { page, rects };
    this.#targets.set(key, target);
    return target;
  }

  #indexFirstBoxes(): Map<number, number> {
    const { firstMark, markFile, markLine } = this.#tables;
    const firstBoxes = new Map<number, number>();
    for (let box = 0; box + 1 < firstMark.length; box++) {
      for (let mark = firstMark[box]; mark < firstMark[box + 1]; mark++) {
        const key = markFile[mark] * LINES_PER_FILE + markLine[mark];
        if (!firstBoxes.has(key)) firstBoxes.set(key, box);
      }
    }
    return firstBoxes;
  }

  #hasMark(box: number, file: number, line: number): boolean {
    const { firstMark, markFile, markLine } = this.#tables;
    for (let mark = firstMark[box]; mark < firstMark[box + 1]; mark++) {
      if (markFile[mark] === file && markLine[mark] === line) return true;
    }
    return false;
  }

  #rect(box: number): PageRect {
    const [x, y, width, height] = this.#tables.boxRects.subarray(4 * box, 4 * box + 4);
    return { x, y, width, height };
  }
}
