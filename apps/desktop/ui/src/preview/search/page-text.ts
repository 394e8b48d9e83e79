import type { PDFPageProxy } from "pdfjs-dist";
import type { TextContent, TextItem, TextStyle } from "pdfjs-dist/types/src/display/api";
import { clamp } from "@/kit/numbers";
import type { PageRect } from "@/session/build/synctex-map";

/** A piece of text that the PDF sets in one go. */
export interface TextRun {
  text: string;
  rect: PageRect;
  endsLine: boolean;
}

/** A match's rectangles: one for each run that it touches. */
export type Match = PageRect[];

const SOFT_HYPHEN = "\u00ad";
const HYPHENS = `-${SOFT_HYPHEN}\u2010\u2011`;
/** Stands for a hyphen at the end of a line, which may or may not belong to the word. */
const JOIN = "\0";

/** What finds `query` whatever its letter case, blanks and line breaks; null for an empty query. */
export function searchPattern(query: string): RegExp | null {
  const characters = [...query.trim().replace(/\s+/g, " ").toLowerCase()];
  if (characters.length === 0) return null;
  const parts = characters.map((character) => {
    if (character === " ") return " ?";
    if (HYPHENS.includes(character)) return `[${HYPHENS}${JOIN}]`;
    return `\\u{${character.codePointAt(0)?.toString(16)}}`;
  });
  return new RegExp(parts.join(`[${JOIN}${SOFT_HYPHEN}]?`), "gu");
}

/** The text of a page as one searchable string that remembers where each character stands. */
export class PageText {
  readonly #runs: readonly TextRun[];
  readonly #text: string;
  /** For each code unit of the text, its run and its offset in that run. */
  readonly #runOf: number[] = [];
  readonly #offsetOf: number[] = [];

  constructor(runs: readonly TextRun[]) {
    this.#runs = runs;
    const units: string[] = [];
    const add = (text: string, run: number, offset: number) => {
      if (text === " " && [undefined, " ", JOIN].includes(units.at(-1))) return;
      for (const unit of text.split("")) {
        units.push(unit);
        this.#runOf.push(run);
        this.#offsetOf.push(offset);
      }
    };
    for (const [run, { text, endsLine }] of runs.entries()) {
      for (const { 0: character, index } of text.matchAll(/./gsu)) {
        if (character === SOFT_HYPHEN && index < text.length - 1) continue;
        add(/\s/.test(character) ? " " : character.toLowerCase(), run, index);
      }
      if (!endsLine) continue;
      if (HYPHENS.includes(units.at(-1) ?? " ")) units[units.length - 1] = JOIN;
      else add(" ", run, text.length);
    }
    this.#text = units.join("");
  }

  find(pattern: RegExp): Match[] {
    return [...this.#text.matchAll(pattern)].map(({ 0: found, index }) =>
      this.#rectsOf(index, index + found.length),
    );
  }

  #rectsOf(from: number, to: number): Match {
    const spans = new Map<number, { first: number; last: number }>();
    for (let unit = from; unit < to; unit++) {
      const [run, last] = [this.#runOf[unit], this.#offsetOf[unit]];
      const isLineBreak = last >= this.#runs[run].text.length;
      if (!isLineBreak) spans.set(run, { first: spans.get(run)?.first ?? last, last });
    }
    return [...spans].map(([run, { first, last }]) => {
      const { rect, text } = this.#runs[run];
      const share = rect.width / text.length;
      return { ...rect, x: rect.x + first * share, width: (last + 1 - first) * share };
    });
  }
}

/** The runs of a page's text, in points from its top left. */
export async function readTextRuns(page: PDFPageProxy): Promise<TextRun[]> {
  const { transform } = page.getViewport({ scale: 1 });
  const runs: TextRun[] = [];
  const styles: TextContent["styles"] = {};
  // `getTextContent` iterates this stream with `for await`, which WebKit's streams don't offer.
  const reader: ReadableStreamDefaultReader<TextContent> = page.streamTextContent().getReader();
  for (let chunk = await reader.read(); !chunk.done; chunk = await reader.read()) {
    Object.assign(styles, chunk.value.styles);
    for (const item of chunk.value.items) {
      if (!("str" in item)) continue;
      const rect = rectOf(item, styles[item.fontName], transform);
      runs.push({ text: item.str, rect, endsLine: item.hasEOL });
    }
  }
  return runs;
}

function rectOf(item: TextItem, style: TextStyle | undefined, pageTransform: number[]): PageRect {
  const placed = product(pageTransform, item.transform as number[]);
  const size = Math.hypot(placed.c, placed.d);
  const ascent = clamp(finiteOr(style?.ascent, 0.8), 0.6, 1);
  const descent = clamp(finiteOr(style?.descent, -0.2), -0.35, 0);
  const height = size * (ascent - descent);
  return { x: placed.e, y: placed.f - size * ascent, width: item.width, height };
}

function finiteOr(value: number | undefined, fallback: number): number {
  return value && Number.isFinite(value) ? value : fallback;
}

/** Two affine transforms one after the other, in plain arithmetic, so that a worker can run it. */
function product([a1, b1, c1, d1, e1, f1]: number[], [, , c2, d2, e2, f2]: number[]) {
  return {
    c: a1 * c2 + c1 * d2,
    d: b1 * c2 + d1 * d2,
    e: a1 * e2 + c1 * f2 + e1,
    f: b1 * e2 + d1 * f2 + f1,
  };
}
