/**
 * Where a rendered picture lies, from the marks it reported. Marks are in TeX points with y up;
 * the view is in points too, with y down and a margin of 4 points around the picture.
 */

export interface Point {
  x: number;
  y: number;
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
  centre: Point;
}

const MARGIN = 4;
const MAX_GRID_STEPS = 200;
export const GRID_STEP = 0.5;
export const FINE_STEP = 0.1;

/** "name:x,y" marks by name. */
export function readMarks(marks: readonly string[]): Map<string, Point> {
  const points = new Map<string, Point>();
  for (const mark of marks) {
    const match = /^(.*):(-?[\d.]+),(-?[\d.]+)$/.exec(mark);
    if (match) points.set(match[1], { x: Number(match[2]), y: Number(match[3]) });
  }
  return points;
}

/** The picture's unit vectors, origin and corners, which the canvas needs all of. */
export class Geometry {
  readonly width: number;
  readonly height: number;
  readonly #d: Point;
  readonly #f: Point;

  private constructor(
    readonly points: Map<string, Point>,
    readonly origin: Point,
    ex: Point,
    ey: Point,
    readonly sw: Point,
    readonly ne: Point,
  ) {
    this.#d = { x: ex.x - origin.x, y: ex.y - origin.y };
    this.#f = { x: ey.x - origin.x, y: ey.y - origin.y };
    this.width = ne.x - sw.x + 2 * MARGIN;
    this.height = ne.y - sw.y + 2 * MARGIN;
  }

  static of(marks: readonly string[]): Geometry | null {
    const points = readMarks(marks);
    const [ex, ey, o, sw, ne] = ["ex", "ey", "o", "sw", "ne"].map((name) => points.get(name));
    if (!ex || !ey || !o || !sw || !ne) return null;
    return new Geometry(points, o, ex, ey, sw, ne);
  }

  /** A point in TeX points to the view. */
  toView({ x, y }: Point): Point {
    return { x: x - this.sw.x + MARGIN, y: this.ne.y + MARGIN - y };
  }

  /** A point in the picture's units to the view. */
  unitToView(a: number, b: number): Point {
    const d = this.#d;
    const f = this.#f;
    return this.toView({
      x: this.origin.x + a * d.x + b * f.x,
      y: this.origin.y + a * d.y + b * f.y,
    });
  }

  /** A distance in the view to units. */
  deltaToUnits(dx: number, dy: number): Point {
    return this.#solve(dx, -dy);
  }

  viewToUnits({ x, y }: Point): Point {
    const point = { x: x + this.sw.x - MARGIN, y: this.ne.y + MARGIN - y };
    return this.#solve(point.x - this.origin.x, point.y - this.origin.y);
  }

  /** The box of a node that reported its corners. */
  boxOf(id: string): Box | null {
    const sw = this.points.get(`n:${id}:sw`);
    const ne = this.points.get(`n:${id}:ne`);
    const centre = this.points.get(`n:${id}:c`);
    if (!sw || !ne || !centre) return null;
    const [a, b] = [this.toView(sw), this.toView(ne)];
    return { left: a.x, top: b.y, right: b.x, bottom: a.y, centre: this.toView(centre) };
  }

  /** Lines every half unit across the view, major on whole units; none when too many. */
  grid(): { x: GridLine[]; y: GridLine[] } | null {
    const corners = [
      { x: 0, y: 0 },
      { x: this.width, y: 0 },
      { x: 0, y: this.height },
      { x: this.width, y: this.height },
    ].map((corner) => this.viewToUnits(corner));
    const range = (values: number[]) => ({
      from: Math.floor(Math.min(...values) / GRID_STEP) * GRID_STEP,
      to: Math.ceil(Math.max(...values) / GRID_STEP) * GRID_STEP,
    });
    const a = range(corners.map(({ x }) => x));
    const b = range(corners.map(({ y }) => y));
    const steps = (span: { from: number; to: number }) => (span.to - span.from) / GRID_STEP;
    if (steps(a) > MAX_GRID_STEPS || steps(b) > MAX_GRID_STEPS) return null;
    const lines = (span: { from: number; to: number }, line: (value: number) => GridLine) => {
      const made: GridLine[] = [];
      for (let step = 0; step <= steps(span) + 1e-9; step++) {
        made.push(line(roundTo(span.from + step * GRID_STEP, GRID_STEP / 10)));
      }
      return made;
    };
    return {
      x: lines(a, (value) => ({
        value,
        major: Number.isInteger(value),
        from: this.unitToView(value, b.from),
        to: this.unitToView(value, b.to),
      })),
      y: lines(b, (value) => ({
        value,
        major: Number.isInteger(value),
        from: this.unitToView(a.from, value),
        to: this.unitToView(a.to, value),
      })),
    };
  }

  #solve(px: number, py: number): Point {
    const d = this.#d;
    const f = this.#f;
    const determinant = d.x * f.y - f.x * d.y;
    if (determinant === 0) return { x: 0, y: 0 };
    return {
      x: (px * f.y - f.x * py) / determinant,
      y: (d.x * py - px * d.y) / determinant,
    };
  }
}

export interface GridLine {
  value: number;
  major: boolean;
  from: Point;
  to: Point;
}

export function roundTo(value: number, step: number): number {
  const rounded = Math.round(value / step) * step;
  return Number(rounded.toFixed(6)) || 0;
}

/** A number as the canvas shows it: two decimals at most, and never "-0". */
export function shownNumber(value: number): string {
  const rounded = Math.round(value * 100) / 100;
  return String(rounded === 0 ? 0 : rounded);
}

export function grown(box: Box, by: number): Box {
  return {
    left: box.left - by,
    top: box.top - by,
    right: box.right + by,
    bottom: box.bottom + by,
    centre: box.centre,
  };
}

export function pointBox(point: Point): Box {
  return { left: point.x, top: point.y, right: point.x, bottom: point.y, centre: point };
}

export function holds(box: Box, { x, y }: Point): boolean {
  return box.left <= x && x <= box.right && box.top <= y && y <= box.bottom;
}

/** Where the line from the box's centre toward `toward` leaves the box; the centre from inside. */
export function leaving(box: Box, toward: Point): Point {
  const { centre } = box;
  const dx = toward.x - centre.x;
  const dy = toward.y - centre.y;
  if (holds(box, toward)) return centre;
  const scales = [
    dx > 0 ? (box.right - centre.x) / dx : dx < 0 ? (box.left - centre.x) / dx : Infinity,
    dy > 0 ? (box.bottom - centre.y) / dy : dy < 0 ? (box.top - centre.y) / dy : Infinity,
  ];
  const scale = Math.min(...scales);
  return { x: centre.x + dx * scale, y: centre.y + dy * scale };
}

/** The drawn path of an edge between two boxes: straight, or with one corner. */
export function edgePath(start: Box, end: Box, connector: string): string {
  const corner =
    connector === "-|"
      ? { x: end.centre.x, y: start.centre.y }
      : connector === "|-"
        ? { x: start.centre.x, y: end.centre.y }
        : null;
  const write = ({ x, y }: Point) => `${x.toFixed(2)} ${y.toFixed(2)}`;
  const a = leaving(grown(start, 1), corner ?? end.centre);
  const b = leaving(grown(end, 1), corner ?? start.centre);
  return corner ? `M ${write(a)} L ${write(corner)} L ${write(b)}` : `M ${write(a)} L ${write(b)}`;
}

/** The picture's size in TeX points: from its corners with a margin of 4, else the SVG's box. */
export function pictureSize(marks: readonly string[], svg: string | null): Point | null {
  const geometry = Geometry.of(marks);
  if (geometry) return { x: geometry.width, y: geometry.height };
  const box =
    svg && /viewBox\s*=\s*["']\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)/.exec(svg);
  return box ? { x: (Number(box[1]) * 72.27) / 72, y: (Number(box[2]) * 72.27) / 72 } : null;
}
