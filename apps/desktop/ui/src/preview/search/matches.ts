import type { Match } from "./page-text";

/** A match by its page's index and its ordinal on that page. */
export interface MatchPlace {
  page: number;
  ordinal: number;
}

export type Direction = 1 | -1;

export interface MatchCount {
  /** The matches found so far. */
  total: number;
  /** The current match counted from 1; null while pages before it are still to be searched. */
  index: number | null;
  done: boolean;
}

/** The matches of one query, which arrive page by page in any order, and the current one. */
export class Matches {
  current: MatchPlace | null = null;
  /** Null for a page that hasn't been searched. */
  #pages: (Match[] | null)[] = [];

  /** Forgets what was found. The current place is kept for the document's next version. */
  restart(pageCount: number): void {
    this.#pages = Array.from({ length: pageCount }, () => null);
    if (this.current && this.current.page >= pageCount) this.current = null;
  }

  on(page: number): Match[] {
    return this.#pages[page] ?? [];
  }

  record(page: number, matches: Match[]): void {
    this.#pages[page] = matches;
    if (this.current?.page !== page || this.current.ordinal < matches.length) return;
    this.current = matches.length > 0 ? { page, ordinal: matches.length - 1 } : null;
  }

  count(): MatchCount {
    const sum = (pages: (Match[] | null)[]) => pages.flatMap((matches) => matches ?? []).length;
    const { current } = this;
    const earlier = this.#pages.slice(0, current?.page);
    const isPlaced = current && this.#pages[current.page] && !earlier.includes(null);
    return {
      total: sum(this.#pages),
      index: isPlaced ? sum(earlier) + current.ordinal + 1 : null,
      done: this.#pages.length > 0 && !this.#pages.includes(null),
    };
  }

  /**
   * The match next to the current one, wrapping around. Without a current one, the step is taken
   * from the top of the view, of which `isAboveView` tells.
   */
  neighbour(direction: Direction, isAboveView: (place: MatchPlace) => boolean): MatchPlace | null {
    const places = this.#pages.flatMap((_, page) =>
      this.on(page).map((_, ordinal) => ({ page, ordinal })),
    );
    const { current } = this;
    const side = (place: MatchPlace) => {
      if (current) return place.page - current.page || place.ordinal - current.ordinal;
      return isAboveView(place) ? -1 : 1;
    };
    if (direction < 0) places.reverse();
    return places.find((place) => side(place) * direction > 0) ?? places.at(0) ?? null;
  }
}
