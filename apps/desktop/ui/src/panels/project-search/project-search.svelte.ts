import { SvelteSet } from "svelte/reactivity";
import {
  NO_RESULTS,
  planReplace,
  searchProject,
  type FilePlan,
  type ProjectHit,
  type ProjectResults,
} from "@/latex/project-search";
import { EMPTY_SEARCH, type SearchSpec } from "@/latex/search";
import { searchStatusText } from "@/kit/search-status";
import { count } from "@/kit/format";

export const SEARCH_PAUSE_MS = 140;

/** What the panel searches, and what it hands back. */
export interface ProjectSearchInputs {
  /** The searched files, in the order of the results. */
  paths(): readonly string[];
  /** The text of every file open in the workspace, with the editor's line breaks. */
  open(): ReadonlyMap<string, string>;
  read(path: string): Promise<string>;
  onOpenHit(hit: ProjectHit): void;
  /** Carries out the plan once the user agreed; resolves when every file had its turn. */
  onReplace(spec: SearchSpec, plan: readonly FilePlan[]): Promise<void>;
}

/** The state of the project search panel: the query, the results and the selected hit. */
export class ProjectSearch {
  spec = $state<SearchSpec>({ ...EMPTY_SEARCH });
  replacing = $state(false);
  results = $state.raw<ProjectResults>(NO_RESULTS);
  selected = $state(0);
  searching = $state(false);
  replacingNow = $state(false);
  readonly collapsed = new SvelteSet<string>();

  readonly #inputs: ProjectSearchInputs;
  readonly #cache = new Map<string, string>();
  #request = 0;
  #timer: ReturnType<typeof setTimeout> | undefined;
  #pathsSearched = "";

  constructor(inputs: ProjectSearchInputs) {
    this.#inputs = inputs;
  }

  /** The hits that the keys move through: those of expanded groups. */
  get visibleHits(): ProjectHit[] {
    return this.results.groups.flatMap((group) =>
      this.collapsed.has(group.path) ? [] : group.hits,
    );
  }

  get selectedHit(): ProjectHit | null {
    return this.visibleHits[this.selected] ?? null;
  }

  get summary(): string {
    const { search } = this.spec;
    if (search === "") return "Searches .tex, .bib, .sty and .cls files.";
    if (this.searching && this.results.total === 0) return "Searching...";
    const status = searchStatusText(search, this.results);
    const files = this.results.groups.length;
    return files === 0 ? status : `${status} in ${count(files, "file")}`;
  }

  /** Whether a finished search found nothing. */
  get missing(): boolean {
    return (
      this.spec.search !== "" &&
      !this.searching &&
      !this.results.invalid &&
      this.results.total === 0
    );
  }

  edit(change: Partial<SearchSpec>): void {
    const searchChanged = change.search !== undefined && change.search !== this.spec.search;
    const { replace: _, ...asked } = change;
    this.spec = { ...this.spec, ...change };
    if (searchChanged) this.selected = 0;
    if (Object.keys(asked).length > 0) this.searchSoon();
  }

  /** Searches again after a pause; a new list of files also empties the cache. */
  searchSoon(): void {
    const paths = this.#inputs.paths().join("\n");
    if (paths !== this.#pathsSearched) this.#cache.clear();
    this.#pathsSearched = paths;
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => void this.search(), SEARCH_PAUSE_MS);
  }

  async search(): Promise<void> {
    clearTimeout(this.#timer);
    // The replace searches again once every file had its turn.
    if (this.replacingNow) return;
    const request = ++this.#request;
    const spec = this.spec;
    if (spec.search === "") {
      this.results = NO_RESULTS;
      this.searching = false;
      return;
    }
    this.searching = true;
    const files = await this.#texts();
    if (request !== this.#request) return;
    this.results = searchProject(files, spec);
    this.searching = false;
    this.selected = Math.min(this.selected, Math.max(0, this.visibleHits.length - 1));
  }

  move(step: number): void {
    const total = this.visibleHits.length;
    if (total > 0) this.selected = (this.selected + step + total) % total;
  }

  moveTo(index: number): void {
    const total = this.visibleHits.length;
    if (total > 0) this.selected = Math.max(0, Math.min(index, total - 1));
  }

  toggleGroup(path: string): void {
    if (this.collapsed.has(path)) this.collapsed.delete(path);
    else this.collapsed.add(path);
    this.moveTo(this.selected);
  }

  open(hit = this.selectedHit): void {
    if (hit) this.#inputs.onOpenHit(hit);
  }

  /** Replaces every match of the project once the user agrees, then searches again. */
  async replaceAll(): Promise<void> {
    if (this.results.total === 0 || this.searching || this.replacingNow) return;
    const spec = this.spec;
    const plan = planReplace(await this.#texts(), spec);
    if (plan.length === 0) return;
    this.replacingNow = true;
    try {
      await this.#inputs.onReplace(spec, plan);
    } finally {
      this.replacingNow = false;
      this.#cache.clear();
    }
    await this.search();
  }

  dispose(): void {
    clearTimeout(this.#timer);
    this.#request++;
  }

  async #texts(): Promise<{ path: string; text: string }[]> {
    const open = this.#inputs.open();
    const texts = await Promise.all(
      this.#inputs.paths().map(async (path) => {
        const text = open.get(path) ?? this.#cache.get(path) ?? (await this.#readOrNull(path));
        return text === null ? [] : [{ path, text }];
      }),
    );
    return texts.flat();
  }

  async #readOrNull(path: string): Promise<string | null> {
    try {
      const text = await this.#inputs.read(path);
      this.#cache.set(path, text);
      return text;
    } catch {
      // A file that can't be read is left out of the results, as if it held no match.
      return null;
    }
  }
}
