import {
  researchService,
  type BoardProblem,
  type BoardView,
  type Card,
  type CardEntry,
  type Draft,
  type Layout,
  type Place,
  type Placement,
  type ResearchService,
} from "@/bridge/research";
import { needsPreview, PreviewFetches } from "./fetches.svelte";
import { Pictures } from "./pictures";
import { UndoHistory, type Change, type Links } from "./history";
import {
  applyLayoutChange,
  emptyLayout,
  layoutDifference,
  roundedCamera,
  sameJson,
  viewChanged,
  withoutCard,
} from "./layout";

export type ChangeKind = "cards" | "layout";

export interface StoreOptions {
  project: string;
  library?: boolean;
  service?: ResearchService;
  /** Told of every change, to pass it on to the other window. */
  report?: (what: ChangeKind) => void;
  /** Told of every failed save. */
  saveFailed?: (message: string, error: unknown) => void;
  /** The message of a failed layout save. */
  layoutSaveMessage?: string;
  now?: () => number;
  /** Whether new links get their previews by themselves. */
  fetchPreviews?: () => boolean;
}

const LAYOUT_SAVE_MS = 400;
const VIEW_SAVE_MS = 1200;
const RELOAD_MS = 250;

const LAYOUT_FILE = /(^|\/)layout\.json$/;

const errorText = (error: unknown) =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

interface Removed {
  place: Place | undefined;
  group: { id: string; name: string; named: boolean; arranged: boolean } | undefined;
}

/** The window's live copy of one research space, saved through the core. */
export class ResearchStore {
  readonly project: string;
  readonly library: boolean;
  exists = $state(false);
  loaded = $state(false);
  cards = $state.raw<CardEntry[]>([]);
  // The camera moves on every frame of a pan, the places only when the board changes: apart,
  // what is drawn from the places stays untouched while the camera moves.
  #placed = $state.raw<Placement>(emptyLayout());
  #view = $state.raw<BoardView>(emptyLayout().view);
  /** The last whole layout read, and the places it was made of. */
  #whole: { placed: Placement; layout: Layout } = { placed: this.#placed, layout: emptyLayout() };
  problems = $state.raw<BoardProblem[]>([]);
  loadError = $state<string | null>(null);
  canUndo = $state(false);
  canRedo = $state(false);
  undoLabel = $state<string | null>(null);
  redoLabel = $state<string | null>(null);

  readonly history = new UndoHistory();
  readonly fetches: PreviewFetches;
  readonly pictures: Pictures;
  private swaps: Promise<void> = Promise.resolve();
  /** Saves that views hold back for a moment (a note being typed), run before any flush. */
  private readonly held = new Set<() => Promise<void> | void>();
  private readonly service: ResearchService;
  private readonly options: StoreOptions;
  private readonly now: () => number;
  private layoutTimer: ReturnType<typeof setTimeout> | undefined;
  private reloadTimer: ReturnType<typeof setTimeout> | undefined;
  private layoutDirty = false;
  /**
   * The changes of places made here that are to be saved, and how many of them the saves that
   * have ended took along. A read of the space begun before a change has landed brings back the
   * file without it.
   */
  private placesChanges = 0;
  private placesSettled = 0;
  private layoutChain: Promise<void> = Promise.resolve();
  private readonly cardChains = new Map<string, Promise<unknown>>();
  private readonly pendingFields = new Map<string, Partial<Card>>();
  private readonly removing = new Set<string>();
  private readonly removed = new Map<string, Removed>();

  constructor(options: StoreOptions) {
    this.options = options;
    this.project = options.project;
    this.library = options.library ?? false;
    this.service = options.service ?? researchService;
    this.now = options.now ?? Date.now;
    this.pictures = new Pictures((path) => this.service.readFile(this.project, path));
    this.fetches = new PreviewFetches({
      card: (id) => this.card(id),
      fetch: (card, replace) =>
        this.service.fetch(this.project, card.path, card.id, card.url ?? "", replace),
      update: (id, fields) => this.update(id, fields),
      now: () => new Date(this.now()),
    });
  }

  /** Queues the first fetch of every link that lacks a preview, when previews are on. */
  fetchMissing(): void {
    if (!(this.options.fetchPreviews?.() ?? true)) return;
    for (const card of this.cards) if (needsPreview(card)) this.fetches.queue(card.id);
  }

  /** A preview that the user asked for. */
  fetch(id: string): void {
    this.fetches.dismiss(id);
    this.fetches.queue(id);
  }

  /** "Fetch again": replaces the preview, as a step that brings the earlier version back. */
  async refetch(id: string): Promise<boolean> {
    const result = await this.fetches.again(id);
    if (!result) return false;
    const { before, found } = result;
    const fields: Partial<Card> = {
      title: found.title ?? before.title ?? null,
      description: found.description ?? before.description ?? null,
      site: found.site ?? before.site ?? null,
      image: found.image ?? before.image ?? null,
      fetched: found.fetched,
      fetchFailed: null,
    };
    const old = Object.fromEntries(Object.keys(fields).map((name) => [name, before[name] ?? null]));
    const swap = found.replaced ? { id, path: before.path, token: found.replaced } : undefined;
    this.record({
      label: "Fetch again",
      at: this.now(),
      undo: { fields: { [id]: old }, swap },
      redo: { fields: { [id]: fields }, swap },
    });
    await this.update(id, fields);
    return true;
  }

  /** Runs `save` before every flush, until the answer is called. */
  hold(save: () => Promise<void> | void): () => void {
    this.held.add(save);
    return () => this.held.delete(save);
  }

  /** Whether the layout file couldn't be read: what Orvu works out itself is then not saved. */
  get layoutUnreadable(): boolean {
    return this.problems.some((problem) => LAYOUT_FILE.test(problem.path));
  }

  /** The whole layout, as saved; reading it follows the camera too. */
  get layout(): Layout {
    const placed = this.#placed;
    const view = this.#view;
    if (this.#whole.placed !== placed || this.#whole.layout.view !== view) {
      this.#whole = { placed, layout: { ...placed, view } };
    }
    return this.#whole.layout;
  }

  set layout(layout: Layout) {
    this.#placed = layout;
    this.#view = layout.view;
    this.#whole = { placed: layout, layout };
  }

  /** The layout without its camera; the same object for as long as only the camera moves. */
  get placed(): Placement {
    return this.#placed;
  }

  /** The camera of the canvas, with the graph's inside it. */
  get view(): BoardView {
    return this.#view;
  }

  card(id: string): CardEntry | undefined {
    return this.cards.find((entry) => entry.id === id);
  }

  /** Saved page texts of cards, by their paths; a page that can't be read is null. */
  texts(paths: string[]): Promise<(string | null)[]> {
    return this.service.texts(this.project, paths);
  }

  /** Reads the space again; `read` runs once the board shows it, before anything reacts to it. */
  async load(read?: () => void): Promise<void> {
    try {
      const changes = this.placesChanges;
      const landed = changes === this.placesSettled;
      const board = await this.service.load(this.project);
      // The places read are older than ours while a change is unsaved, or was made or saved
      // during the read: the camera is kept in any case.
      const newer = !landed || this.placesChanges !== changes || this.layoutDirty;
      this.apply(board.exists, board.cards, newer ? null : board.layout, board.problems);
      read?.();
      this.loadError = null;
      this.fetches.keepOnly(new Set(this.cards.map((card) => card.id)));
      this.fetchMissing();
    } catch (error) {
      this.loadError = errorText(error);
    } finally {
      this.loaded = true;
    }
  }

  /** Tells the other window that this space's files changed, when something else wrote them. */
  announce(what: ChangeKind): void {
    this.options.report?.(what);
  }

  scheduleReload(): void {
    clearTimeout(this.reloadTimer);
    this.reloadTimer = setTimeout(() => void this.load(), RELOAD_MS);
  }

  private apply(
    exists: boolean,
    cards: CardEntry[],
    layout: Layout | null,
    problems: BoardProblem[],
  ) {
    const shown = new Map(this.cards.map((entry) => [entry.id, entry]));
    this.exists = exists;
    // A card whose save is still on its way keeps what the user sees; one that reads as it did
    // stays the same object, and a load that brings nothing new changes nothing. A reload after
    // every sync would otherwise count as the user's change and start the next sync.
    const next = cards
      .filter((entry) => !this.removing.has(entry.id))
      .map((entry) => {
        const before = shown.get(entry.id);
        if (before && this.cardChains.has(entry.id)) return before;
        return before && sameJson(before, entry) ? before : entry;
      });
    const unchanged =
      next.length === this.cards.length && next.every((entry, at) => entry === this.cards[at]);
    if (!unchanged) this.cards = next;
    this.problems = problems;
    if (layout) this.layout = this.loadedBefore ? { ...layout, view: this.layout.view } : layout;
    this.loadedBefore = true;
  }

  private loadedBefore = false;

  /** Records the way to `layout` as one step and saves it; false when nothing changed. */
  commit(layout: Layout, label: string, key?: string): boolean {
    const difference = layoutDifference(this.layout, layout);
    if (!difference) return false;
    this.record({ label, key, at: this.now(), ...difference });
    this.layout = layout;
    this.scheduleLayoutSave(LAYOUT_SAVE_MS, true);
    return true;
  }

  /** A layout that Orvu worked out itself, such as places of new cards: no step. */
  adjust(layout: Layout): void {
    this.layout = layout;
    this.scheduleLayoutSave(LAYOUT_SAVE_MS, false);
  }

  setView(view: BoardView): void {
    if (!viewChanged(this.#view, view)) return;
    const kept = roundedCamera(view);
    if (view.graph) kept.graph = roundedCamera(view.graph);
    this.#view = kept;
    this.scheduleLayoutSave(VIEW_SAVE_MS, false, false);
  }

  /** Changes connections of cards as one step. */
  relink(links: Record<string, Links>, label: string, key?: string): void {
    const undo: Record<string, Links> = {};
    const redo: Record<string, Links> = {};
    for (const [id, next] of Object.entries(links)) {
      const entry = this.card(id);
      if (!entry) continue;
      const now = { connections: entry.connections, connectionNotes: entry.connectionNotes };
      if (sameJson(now, next)) continue;
      undo[id] = now;
      redo[id] = next;
    }
    if (Object.keys(redo).length === 0) return;
    this.record({ label, key, at: this.now(), undo: { links: undo }, redo: { links: redo } });
    for (const [id, next] of Object.entries(redo)) void this.update(id, { ...next });
  }

  /** Changes a card's fields as one step. */
  edit(id: string, fields: Partial<Card>, label: string): void {
    const entry = this.card(id);
    if (!entry) return;
    const before = Object.fromEntries(
      Object.keys(fields).map((name) => [name, entry[name] ?? null]),
    );
    this.record({
      label,
      at: this.now(),
      undo: { fields: { [id]: before } },
      redo: { fields: { [id]: fields } },
    });
    void this.update(id, fields);
  }

  private record(step: { label: string; key?: string; at: number; undo: Change; redo: Change }) {
    this.history.record(step);
    this.refreshHistory();
  }

  private refreshHistory() {
    this.canUndo = this.history.past.length > 0;
    this.canRedo = this.history.future.length > 0;
    this.undoLabel = this.history.past.at(-1)?.label ?? null;
    this.redoLabel = this.history.future.at(-1)?.label ?? null;
  }

  undo(): string | null {
    const step = this.history.undo();
    this.refreshHistory();
    if (!step) return null;
    this.applyChange(step.undo);
    return step.label;
  }

  redo(): string | null {
    const step = this.history.redo();
    this.refreshHistory();
    if (!step) return null;
    this.applyChange(step.redo);
    return step.label;
  }

  private applyChange(change: Change) {
    if (change.cards || change.groups || change.keys) {
      this.layout = applyLayoutChange(this.layout, change);
      this.scheduleLayoutSave(LAYOUT_SAVE_MS, true);
    }
    for (const [id, links] of Object.entries(change.links ?? {}))
      void this.update(id, { ...links });
    const fields = Object.entries(change.fields ?? {});
    if (change.swap) {
      const { id, path, token } = change.swap;
      // The core exchanges the files first; the fields follow, so the card names what is there.
      this.swaps = this.swaps.then(async () => {
        try {
          await this.service.swapFetched(this.project, path, id, token);
        } catch (error) {
          this.options.saveFailed?.(errorText(error), error);
        }
        await Promise.all(fields.map(([card, values]) => this.update(card, values)));
      });
      return;
    }
    for (const [id, values] of fields) void this.update(id, values);
  }

  /** Creates a card and gives it `place` without a step. */
  async createAt(draft: Draft, place?: Place): Promise<CardEntry> {
    const entry = await this.service.create(this.project, draft);
    this.exists = true;
    this.receive(entry);
    if (place) this.adjust({ ...this.layout, cards: { ...this.layout.cards, [entry.id]: place } });
    this.options.report?.("cards");
    return entry;
  }

  /** Copies a file into the space as a new card. */
  async importBytes(name: string, bytes: Uint8Array, note?: string): Promise<CardEntry> {
    return this.added(await this.service.importBytes(this.project, name, bytes, note));
  }

  /** Copies files into the space, one card each; answers the cards and what failed. */
  async importPaths(paths: string[], note: string | null) {
    const answer = await this.service.importPaths(this.project, paths, note);
    for (const entry of answer.cards) this.added(entry);
    return answer;
  }

  private added(entry: CardEntry): CardEntry {
    this.exists = true;
    this.receive(entry);
    this.options.report?.("cards");
    return entry;
  }

  /** Adds or replaces a card that another operation made. */
  receive(entry: CardEntry): void {
    const index = this.cards.findIndex((card) => card.id === entry.id);
    this.cards =
      index < 0
        ? [...this.cards, entry]
        : this.cards.map((card, at) => (at === index ? entry : card));
  }

  /**
   * Shows `fields` on the card at once and saves them. Only the fields changed here are written:
   * the file keeps the others as they are on disk, which a sync may have changed since the card
   * was loaded. The card then shows what the file holds, with any edit made meanwhile on top.
   */
  update(id: string, fields: Partial<Card>, reportsItself = false): Promise<void> {
    const entry = this.card(id);
    if (!entry) return Promise.resolve();
    this.receive({ ...entry, ...fields });
    this.pendingFields.set(id, { ...this.pendingFields.get(id), ...fields });
    const previous = this.cardChains.get(id) ?? Promise.resolve();
    const saved = previous.then(async () => {
      const current = this.card(id);
      const changed = Object.keys(this.pendingFields.get(id) ?? {});
      if (!current || changed.length === 0) return;
      this.pendingFields.delete(id);
      const { path, page: _page, fileSize: _size, ...card } = current;
      try {
        const answer = await this.service.save(this.project, path, card as Card, changed);
        if (!this.card(id)) return;
        this.receive({ ...answer, ...this.pendingFields.get(id) });
        this.options.report?.("cards");
      } catch (error) {
        if (reportsItself) throw error;
        this.options.saveFailed?.(errorText(error), error);
      }
    });
    const chained = saved.catch(() => {});
    this.cardChains.set(id, chained);
    void chained.finally(() => {
      if (this.cardChains.get(id) === chained) this.cardChains.delete(id);
    });
    return saved;
  }

  /** Removes a card, keeping where it lay for `restore`. Answers the token that brings it back. */
  async remove(id: string): Promise<string> {
    const entry = this.card(id);
    if (!entry) throw new Error("Orvu couldn't find the card.");
    this.removing.add(id);
    const place = this.layout.cards[id];
    const group = this.layout.groups.find((candidate) => candidate.cards.includes(id));
    this.cards = this.cards.filter((card) => card.id !== id);
    await this.flushLayout();
    try {
      const token = await this.service.remove(this.project, entry.path);
      this.removed.set(token, {
        place,
        group: group && {
          id: group.id,
          name: group.name,
          named: group.named,
          arranged: group.arranged,
        },
      });
      this.layout = withoutCard(this.layout, id);
      this.scheduleLayoutSave(LAYOUT_SAVE_MS, true);
      this.options.report?.("cards");
      return token;
    } catch (error) {
      this.receive(entry);
      throw error;
    } finally {
      this.removing.delete(id);
    }
  }

  /** Brings a removed card back to its place and group. */
  async restore(token: string): Promise<CardEntry> {
    const entry = await this.service.restore(this.project, token);
    this.receive(entry);
    const kept = this.removed.get(token);
    this.removed.delete(token);
    if (kept) {
      const cards = { ...this.layout.cards };
      if (kept.place) cards[entry.id] = kept.place;
      let groups = this.layout.groups;
      if (kept.group) {
        const { id, name, named, arranged } = kept.group;
        groups = groups.some((group) => group.id === id)
          ? groups.map((group) =>
              group.id === id ? { ...group, cards: [...group.cards, entry.id] } : group,
            )
          : [...groups, { id, name, named, arranged, cards: [entry.id] }];
      }
      this.layout = { ...this.layout, cards, groups };
      this.scheduleLayoutSave(LAYOUT_SAVE_MS, true);
    }
    this.options.report?.("cards");
    return entry;
  }

  private scheduleLayoutSave(delay: number, byUser: boolean, places = true) {
    // A layout file that couldn't be read is the user's to mend: only the user's own board
    // changes may write over it, never a place or camera that Orvu chose.
    if (!byUser && this.layoutUnreadable) return;
    this.layoutDirty = true;
    if (places) this.placesChanges++;
    clearTimeout(this.layoutTimer);
    this.layoutTimer = setTimeout(() => void this.flushLayout(), delay);
  }

  /** Saves a pending layout now, and waits for the saves under way. */
  flushLayout(): Promise<void> {
    clearTimeout(this.layoutTimer);
    this.layoutTimer = undefined;
    if (this.layoutDirty && this.exists) {
      this.layoutDirty = false;
      const changes = this.placesChanges;
      this.layoutChain = this.layoutChain.then(async () => {
        try {
          await this.service.saveLayout(this.project, this.layout);
          this.options.report?.("layout");
        } catch (error) {
          this.options.saveFailed?.(
            this.options.layoutSaveMessage ??
              (this.library
                ? "Couldn't save the library layout"
                : "Couldn't save the research layout"),
            error,
          );
        } finally {
          this.placesSettled = changes;
        }
      });
    }
    return this.layoutChain;
  }

  /** Waits until every pending save has reached the core. */
  async flush(): Promise<void> {
    await Promise.all([...this.held].map((save) => save()));
    await this.swaps;
    await this.flushLayout();
    await Promise.all(this.cardChains.values());
  }

  async dispose(): Promise<void> {
    clearTimeout(this.reloadTimer);
    await this.flush();
    this.pictures.dispose();
  }
}
