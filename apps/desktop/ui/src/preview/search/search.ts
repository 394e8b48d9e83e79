import { TimeSlice } from "@/kit/time-slice";
import type { Layout } from "../viewer/layout";
import { scrollToMatch } from "../viewer/scrolling";
import { Matches, type Direction, type MatchCount, type MatchPlace } from "./matches";
import { searchPattern } from "./page-text";

export interface SearchStatus extends MatchCount {
  query: string;
}

interface Query {
  text: string;
  pattern: RegExp;
  matches: Matches;
  /** Until a first match has been chosen: where the view stood when the search began. */
  start: { page: number; top: number } | null;
}

const SLICE_MS = 8;

/** Finds text in the viewer's pages. A search outlasts changes of zoom and rebuilds. */
export class PdfSearch {
  readonly #container: HTMLElement;
  readonly #onStatus: (status: SearchStatus) => void;
  #layout: Layout | null = null;
  #query: Query | null = null;
  #crawls = 0;

  constructor(container: HTMLElement, onStatus: (status: SearchStatus) => void) {
    this.#container = container;
    this.#onStatus = onStatus;
  }

  /** Searches from the top of the view on, and goes to the first match from there. */
  begin(text: string): void {
    this.end();
    const pattern = searchPattern(text);
    if (!pattern) return this.#onStatus({ query: text, total: 0, index: null, done: true });
    const top = this.#container.scrollTop;
    const page = this.#layout?.column.pageAt(top) ?? 0;
    this.#query = { text, pattern, matches: new Matches(), start: { page, top } };
    void this.#crawl(this.#query, page);
  }

  step(direction: Direction): void {
    const query = this.#query;
    if (query) this.#stepFrom(query, direction, this.#container.scrollTop);
  }

  end(): void {
    this.#query = null;
    this.#crawls++;
    this.#markAll();
  }

  /** Carries the search over to the layout that is shown from now on. */
  follow(layout: Layout, firstPage: number): void {
    const isRebuilt = layout.document !== this.#layout?.document;
    this.#layout = layout;
    const query = this.#query;
    if (!query) return;
    if (isRebuilt) void this.#crawl(query, query.matches.current?.page ?? firstPage);
    else this.#markAll();
  }

  /** Draws the matches of one page. */
  mark(page: number): void {
    const found = this.#query?.matches;
    const current = found?.current?.page === page ? found.current.ordinal : null;
    this.#layout?.slots[page]?.markMatches({ matches: found?.on(page) ?? [], current });
  }

  async #crawl(query: Query, firstPage: number): Promise<void> {
    const crawl = ++this.#crawls;
    const document = this.#layout?.document;
    const pageCount = document?.pageCount ?? 0;
    query.matches.restart(pageCount);
    this.#report(query);

    const slice = new TimeSlice(SLICE_MS);
    for (let visited = 0; document && visited < pageCount; visited++) {
      const page = (firstPage + visited) % pageCount;
      const wasKnown = document.hasText(page);
      const text = await document.text(page);
      if (crawl !== this.#crawls) return;
      query.matches.record(page, text?.find(query.pattern) ?? []);
      this.#chooseFirst(query, page, visited === pageCount - 1);
      this.mark(page);
      this.#report(query);
      await (wasKnown ? slice.pauseIfSpent() : slice.pause());
    }
  }

  /** Matches above the start on its own page come last, after the crawl has gone round. */
  #chooseFirst(query: Query, page: number, isLastPage: boolean): void {
    const { start, matches } = query;
    if (!start) return;
    const ordinal = matches
      .on(page)
      .findIndex(
        (_, ordinal) => page !== start.page || !this.#isAbove({ page, ordinal }, start.top),
      );
    if (ordinal >= 0) this.#goTo(query, { page, ordinal });
    else if (isLastPage) this.#stepFrom(query, 1, start.top);
  }

  #stepFrom(query: Query, direction: Direction, top: number): void {
    const place = query.matches.neighbour(direction, (place) => this.#isAbove(place, top));
    if (!place) return;
    this.#goTo(query, place);
    this.#report(query);
  }

  #goTo(query: Query, place: MatchPlace): void {
    const left = query.matches.current;
    query.matches.current = place;
    query.start = null;
    if (left) this.mark(left.page);
    this.mark(place.page);
    const area = this.#areaOf(place);
    if (area) scrollToMatch(this.#container, area);
  }

  #isAbove(place: MatchPlace, top: number): boolean {
    return (this.#areaOf(place)?.y ?? top) < top;
  }

  #areaOf({ page, ordinal }: MatchPlace) {
    return this.#layout?.column.areaOf(page, this.#query?.matches.on(page)[ordinal] ?? []);
  }

  #markAll(): void {
    this.#layout?.slots.forEach((_, page) => this.mark(page));
  }

  #report({ text, matches }: Query): void {
    this.#onStatus({ query: text, ...matches.count() });
  }
}
