/** Where the parts of a grid go: tracks for rows, rule lanes and columns. */
import { firstIndex } from "@/latex/scan/sorted";
import type { Column } from "@/latex/tables/columns";
import { drawnRules, type DrawnRule, type Table } from "@/latex/tables/table";

export const GRIP_TRACK = 18;
export const ADD_TRACK = 22;
const LINE_WIDTH = 34.5;
const PER_UNIT: Record<string, number> = {
  cm: 1 / 0.3515,
  mm: 1 / 3.515,
  in: 7.227,
  pt: 0.1,
  bp: 0.1004,
  pc: 1.2,
  em: 1,
  ex: 0.45,
};

/** The width in em at which a paragraph column of `width` is laid out, or null. */
export function paragraphWidth(width: string | null): number | null {
  if (!width) return null;
  const text = width.replace(/\s/g, "");
  let em: number | null = null;
  const real = /^\\real\{(\d*\.?\d+)\}\\(?:linewidth|textwidth|columnwidth|hsize)$/.exec(text);
  const share = /^(\d*\.?\d*)\\(?:linewidth|textwidth|columnwidth|hsize)$/.exec(text);
  const length = /^(\d*\.?\d+)(cm|mm|in|pt|bp|pc|em|ex)$/.exec(text);
  if (real) em = Number(real[1]) * LINE_WIDTH;
  else if (share) em = (share[1] === "" ? 1 : Number(share[1])) * LINE_WIDTH;
  else if (length) em = Number(length[1]) * PER_UNIT[length[2]];
  if (em === null || !Number.isFinite(em)) return null;
  return Math.min(40, Math.max(3, Math.round(em * 10) / 10));
}

export function columnTrack(column: Column): string {
  if (column.align === "fill") return "minmax(6em, 1fr)";
  const em = column.align === "paragraph" ? paragraphWidth(column.width) : null;
  // A narrow window makes the grid scroll rather than cut a column's texts short or break a
  // paragraph column's words apart; a wide one leaves a column as wide as its texts, as TeX does.
  return em === null ? "max-content" : `minmax(min(${em}em, 6em), ${em}em)`;
}

/** Rules of one boundary in lanes: a rule joins the last lane unless it overlaps one of its rules. */
export function ruleLanes(rules: readonly DrawnRule[]): DrawnRule[][] {
  const lanes: DrawnRule[][] = [];
  for (const rule of rules) {
    const last = lanes[lanes.length - 1];
    const overlaps = last?.some((other) => other.from <= rule.to && rule.from <= other.to);
    if (last && !overlaps) last.push(rule);
    else lanes.push([rule]);
  }
  return lanes;
}

export interface Tracks {
  /** The grid-template-rows value. */
  rows: string;
  /** Per data row, its 1-based track. */
  rowTrack: number[];
  /** Per boundary, the lanes and the track of the first. */
  lanes: { track: number; rules: DrawnRule[] }[][];
}

/** Each data row is an automatic track unless `rowSize` gives it another size. */
export function rowTracks(table: Table, rowSize: (row: number) => string = () => "auto"): Tracks {
  const sizes = [`${GRIP_TRACK}px`];
  const rowTrack: number[] = [];
  const lanes: Tracks["lanes"] = [];
  const drawn = drawnRules(table);
  for (let boundary = 0; boundary <= table.rows.length; boundary++) {
    lanes.push(
      ruleLanes(drawn[boundary] ?? []).map((rules) => {
        sizes.push(rules.some((rule) => rule.double) ? "11px" : "9px");
        return { track: sizes.length, rules };
      }),
    );
    if (boundary < table.rows.length) {
      sizes.push(rowSize(boundary));
      rowTrack.push(sizes.length);
    }
  }
  return { rows: sizes.join(" "), rowTrack, lanes };
}

/** The columns at the right that hold nothing, which an unfocused grid leaves out. */
export function hiddenColumns(table: Table): Set<number> {
  const hidden = new Set<number>();
  for (let column = table.spec.columns.length - 1; column > 0; column--) {
    const empty = table.rows.every((row) => {
      const cell = row.cells[column];
      if (cell) return cell.content === "" && cell.colspan === 1 && cell.rowspan === 1;
      return !row.cells.slice(0, column).some((left, at) => left && at + left.colspan > column);
    });
    if (!empty) break;
    hidden.add(column);
  }
  return hidden;
}

/** The letter that aligns a `\multicolumn` specification: "left", "center" or "right". */
export function specAlignment(spec: string): "left" | "center" | "right" | null {
  const bare = spec.replace(/[@!<>]\{[^{}]*\}/g, "");
  const letter = /[lcrpmbXS]/.exec(bare)?.[0];
  if (!letter) return null;
  return letter === "c" || letter === "S" ? "center" : letter === "r" ? "right" : "left";
}

/** How many bars each separator draws at its boundary. */
export function barsOf(separator: string): number {
  return separator.replace(/[@!]\{[^{}]*\}/g, "").replace(/[^|]/g, "").length;
}

/** The rows `[first, last)` that a long table draws; the others keep their place as empty tracks. */
export interface RowWindow {
  first: number;
  last: number;
}

/** Tables of this many rows or fewer are drawn whole. */
export const WINDOWED_FROM = 80;
/** Rows drawn beyond each edge of the view, so that scrolling a little draws nothing. */
export const WINDOW_MARGIN = 16;

const below = (top: number, y: number) => top > y;

/** The last of the rows starting at `tops` (and one more entry) that starts at or before `y`. */
export function rowAt(tops: readonly number[], y: number): number {
  return firstIndex(tops, below, y, 1, Math.max(1, tops.length - 1)) - 1;
}

/**
 * The rows to draw when the view shows the pixels `[from, to)` of the grid, whose rows start at
 * `tops` (one more entry for the end of the last row). The current window stays as long as the
 * rows in view keep half a margin from its edges, so that scrolling redraws only now and then.
 */
export function rowWindow(
  current: RowWindow,
  tops: readonly number[],
  from: number,
  to: number,
): RowWindow {
  const rows = tops.length - 1;
  if (rows <= 0) return { first: 0, last: 0 };
  const top = rowAt(tops, from);
  const bottom = Math.max(top, rowAt(tops, Math.max(from, to - 1)));
  const slack = WINDOW_MARGIN / 2;
  const roomAbove = current.first === 0 || top - current.first >= slack;
  const roomBelow = current.last >= rows || current.last - 1 - bottom >= slack;
  if (
    current.last <= rows &&
    top >= current.first &&
    bottom < current.last &&
    roomAbove &&
    roomBelow
  )
    return current;
  return {
    first: Math.max(0, top - WINDOW_MARGIN),
    last: Math.min(rows, bottom + WINDOW_MARGIN + 1),
  };
}
