// The selection rectangle drawn across the empty canvas.
import { spanned, type Rect } from "./geometry";

type Point = { x: number; y: number };

export class BoardMarquee {
  // In world points.
  #area = $state.raw<{ from: Point; to: Point } | null>(null);
  /** The selection it adds to: the one before the press with Shift or Ctrl held, else none. */
  #base: string[] = [];
  readonly rect: Rect | null = $derived(
    this.#area ? spanned(this.#area.from, this.#area.to) : null,
  );

  start(from: Point, base: string[]): void {
    this.#base = base;
    this.#area = { from, to: from };
  }

  /** Stretches it to `to`, and answers the selection: what it began with and the cards inside. */
  extend(to: Point, inside: (rect: Rect) => string[]): string[] | null {
    if (!this.#area) return null;
    this.#area = { ...this.#area, to };
    return [...new Set([...this.#base, ...inside(spanned(this.#area.from, to))])];
  }

  end(): void {
    this.#area = null;
  }
}
