import { copyText } from "@/bridge/app";
import type { CheatSheetService } from "@/bridge/cheat-sheet";
import { clamp } from "@/kit/numbers";
import { entryById } from "@/latex/cheat-sheet/catalogue";
import type { CheatEntry } from "@/latex/cheat-sheet/entry";
import { searchCheatSheet } from "@/latex/cheat-sheet/search";
import { Assistant } from "./assistant.svelte";
import { browsingRows, inTab, rowsOf, TABS, type Tab } from "./listing";

const COPIED_MS = 1500;

export interface SheetOptions {
  /** The id of the entry to show first. */
  initial: string | null;
  /** The packages that the main file loads. */
  loadedPackages: readonly string[];
  /** Whether an editable file is open. */
  canInsert: boolean;
  onInsert(entry: CheatEntry): void;
}

/** The state of an open cheat sheet: what is searched for, listed, selected and just copied. */
export class Sheet {
  readonly assistant: Assistant;
  readonly options: SheetOptions;
  tab = $state<Tab>("all");

  #query = $state("");
  #selectedId = $state<string | null>(null);
  #copied = $state<string | null>(null);
  #copiedTimer?: ReturnType<typeof setTimeout>;

  readonly searching = $derived(this.#query.trim() !== "");
  readonly suggested = $derived.by(
    () => this.assistant.answer?.entryIds.flatMap((id) => entryById(id) ?? []) ?? [],
  );
  /** Of all kinds. */
  readonly results = $derived([
    ...this.suggested,
    ...searchCheatSheet(this.#query).filter((entry) => !this.suggested.includes(entry)),
  ]);
  readonly rows = $derived(
    this.searching ? rowsOf(inTab(this.tab, this.results)) : browsingRows(this.tab),
  );
  readonly #index = $derived(this.rows.findIndex(({ entry }) => entry.id === this.#selectedId));
  /** The first row stands in for a selection that isn't listed. */
  readonly selectedRow = $derived(this.rows.at(Math.max(this.#index, 0)));
  readonly selected = $derived(this.selectedRow?.entry);

  constructor(options: SheetOptions, service: CheatSheetService) {
    this.options = options;
    this.assistant = new Assistant(service, ([best = null]) => this.select(best));
    this.#selectedId = options.initial;
    this.tab = entryById(options.initial ?? "")?.kind ?? "all";
  }

  get query(): string {
    return this.#query;
  }

  set query(query: string) {
    this.#query = query;
    this.#selectedId = null;
    this.assistant.follow(query.trim());
  }

  select(id: string | null): void {
    this.#selectedId = id;
  }

  /** Selects an entry that the current tab may not list. */
  reveal(entry: CheatEntry): void {
    if (this.tab !== entry.kind) this.tab = "all";
    this.select(entry.id);
  }

  moveSelection(rows: number): void {
    const index = clamp(Math.max(this.#index, 0) + rows, 0, this.rows.length - 1);
    this.select(this.rows.at(index)?.entry.id ?? null);
  }

  moveTab(step: 1 | -1): void {
    this.tab = TABS[(TABS.indexOf(this.tab) + step + TABS.length) % TABS.length];
  }

  canInsert(entry: CheatEntry): boolean {
    return this.options.canInsert && entry.kind !== "error";
  }

  insert(entry: CheatEntry): void {
    if (this.canInsert(entry)) this.options.onInsert(entry);
  }

  wasCopied(text: string): boolean {
    return this.#copied === text;
  }

  async copy(text: string): Promise<void> {
    if (!text) return;
    try {
      await copyText(text);
    } catch {
      // The button still says "Copy", which is the truth.
      return;
    }
    this.#copied = text;
    clearTimeout(this.#copiedTimer);
    this.#copiedTimer = setTimeout(() => (this.#copied = null), COPIED_MS);
  }

  dispose(): void {
    clearTimeout(this.#copiedTimer);
    this.assistant.stop();
  }
}
