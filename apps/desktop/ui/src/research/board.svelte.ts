import type { BoardView, Card, CardEntry, Layout, Placement } from "@/bridge/research";
import { announce } from "@/kit/announce";
import { notices } from "@/kit/notices.svelte";
import { arrangeBoard, groupCards, orderCards, ungroupCards, type Arrangement } from "./arrange";
import { graphRows } from "./graph-layout";
import {
  CameraMotion,
  fittingCamera,
  insetCentre,
  insetView,
  PANEL_INSET,
  VIEW_INSET,
  revealingCamera,
} from "./camera-motion";
import { cardTitle } from "./card-labels";
import { connected, disconnected, withConnectionNote } from "./links";
import { pairKey } from "./topics/suggestions";
import {
  boardBounds,
  CARD_WIDTH,
  estimatedHeight,
  GAP,
  masonry,
  moveCards,
  placeNewCards,
  revealedRect,
  SPOT_KEPT_MS,
  tidyOverlaps,
  type Rect,
} from "./geometry";
import type { ResearchStore } from "./store.svelte";
import { webAddress } from "./web-address";
import {
  appliedGroups,
  tidyByTopic,
  TopicGrouper,
  type Proposal,
  type TidyState,
} from "./topics/tidy";

/** How high the form of a draft card is. */
const draftHeight = (kind: "note" | "quote" | "link") => (kind === "quote" ? 190 : 150);

const errorText = (error: unknown) =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

/** A typed text with plain line ends and no blanks at the ends of its lines. */
export const normalisedText = (text: string) =>
  text
    .replace(/\r\n?/g, "\n")
    .replace(/[ \t]+$/gm, "")
    .trim();

const cut = (text: string, length: number) =>
  text.length > length ? `${text.slice(0, length - 1)}...` : text;

interface ArrangedTexts {
  step: string;
  done: string;
  unchanged: string;
}

const BOARD_ARRANGED: Record<Arrangement, ArrangedTexts> = {
  align: {
    step: "Align cards",
    done: "Aligned the cards",
    unchanged: "The cards are already aligned.",
  },
  created: {
    step: "Sort by date added",
    done: "Sorted the cards by date added",
    unchanged: "The cards are already in that order.",
  },
  title: {
    step: "Sort by title",
    done: "Sorted the cards by title",
    unchanged: "The cards are already in that order.",
  },
  kind: {
    step: "Sort by kind",
    done: "Sorted the cards by kind",
    unchanged: "The cards are already in that order.",
  },
};

const GROUP_ARRANGED: Record<Arrangement, ArrangedTexts> = {
  align: {
    step: "Align group",
    done: "Aligned the group",
    unchanged: "The group is already aligned.",
  },
  created: {
    step: "Sort group by date added",
    done: "Sorted the group by date added",
    unchanged: "The group is already in that order.",
  },
  title: {
    step: "Sort group by title",
    done: "Sorted the group by title",
    unchanged: "The group is already in that order.",
  },
  kind: {
    step: "Sort group by kind",
    done: "Sorted the group by kind",
    unchanged: "The group is already in that order.",
  },
};

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2.5;

/** What the research board decides: selection, camera, moves, adding, removing and tidying. */
export class BoardController {
  readonly store: ResearchStore;
  selection = $state.raw<string[]>([]);
  /** The group whose name field is open. */
  renaming = $state<string | null>(null);
  tidy = $state.raw<TidyState | null>(null);
  readonly measured = new Map<string, number>();
  private readonly grouper = new TopicGrouper();
  /** The size of the board on the screen. */
  viewport = $state.raw({ width: 1000, height: 700 });
  /** How much of the view's top the header covers: more when it wraps onto a second row. */
  topInset = $state(VIEW_INSET);

  /** What relative times ("5 minutes ago") count from; it moves on every 30 seconds. */
  now = $state.raw(new Date());
  private readonly clock = setInterval(() => (this.now = new Date()), 30_000);

  constructor(store: ResearchStore) {
    this.store = store;
  }

  readonly heights = (id: string) => this.measured.get(id) ?? estimatedHeight(this.store.card(id));

  get camera(): BoardView {
    const view = this.store.view;
    const zoom = Number.isFinite(view.zoom) ? Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, view.zoom)) : 1;
    return { ...view, zoom };
  }

  /** The world rectangle that the screen shows between the header and the hints. */
  get visible(): Rect {
    return this.visibleFrom(this.camera);
  }

  private visibleFrom({ x, y, zoom }: BoardView): Rect {
    const view = this.insetView;
    return {
      x: x + view.left / zoom,
      y: y + view.top / zoom,
      width: view.width / zoom,
      height: view.height / zoom,
    };
  }

  /** The right side is covered while the detail panel (a selection) or the tidy panel shows. */
  get rightInset(): number {
    return this.tidy || this.selection.length > 0 ? PANEL_INSET : 0;
  }

  private get insetView() {
    return insetView(this.viewport, this.rightInset, this.topInset);
  }

  get countText(): string {
    const count = this.store.cards.length;
    if (count === 0) return "Nothing kept yet";
    return count === 1 ? "1 thing kept" : `${count.toLocaleString("en-US")} things kept`;
  }

  get unsorted(): number {
    const grouped = new Set(this.store.placed.groups.flatMap((group) => group.cards));
    return this.store.cards.filter((card) => !grouped.has(card.id)).length;
  }

  /** Gives the cards without a place one, in view, without a step. */
  /** A spot the user chose for the next cards: where they pasted, or double-clicked. */
  private chosen: { x: number; y: number; at: number } | null = null;

  /** New cards go next to this world point for the next 20 seconds. */
  chooseSpot(point: { x: number; y: number }, now = Date.now()): void {
    this.chosen = { ...point, at: now };
  }

  /** The chosen spot, while it lasts. */
  private chosenSpot(now = Date.now()): { x: number; y: number } | undefined {
    return this.chosen && now - this.chosen.at < SPOT_KEPT_MS ? this.chosen : undefined;
  }

  /** Where the drafts written lie while their cards are being made: taken for the next drafts. */
  private readonly making = new Set<Rect>();

  /**
   * Where a card being written goes: the spot a card added now would take, for a draft as high as
   * its form (190 for a quote, 150 else), clear of the cards there and of those being made.
   */
  draftSpot(kind: "note" | "quote" | "link", now = Date.now()): { x: number; y: number } {
    const spot = this.chosenSpot(now);
    const draft = { id: "", kind: "note", created: "" } as CardEntry;
    const height = draftHeight(kind);
    // The drafts being made lie on the board as cards of their own, under keys no card has.
    const making = [...this.making];
    const cards = { ...this.store.layout.cards };
    making.forEach(({ x, y }, at) => (cards[`\n${at}`] = { x, y }));
    const heights = (id: string) =>
      id === ""
        ? height
        : id.startsWith("\n")
          ? making[Number(id.slice(1))]!.height
          : this.heights(id);
    const board = { ...this.store.layout, cards };
    const place = placeNewCards(board, [draft], this.visible, heights, spot).cards[""]!;
    this.revealArea({ ...place, width: CARD_WIDTH, height });
    return place;
  }

  /**
   * New cards go where the draft card was written, for as long as a chosen spot lasts; until
   * `made` settles, the card being made there keeps later drafts off its place.
   */
  keepDraftSpot(
    place: { x: number; y: number },
    kind: "note" | "quote" | "link",
    made: Promise<unknown>,
    now = Date.now(),
  ): void {
    this.chooseSpot({ x: place.x + CARD_WIDTH / 2, y: place.y + GAP }, now);
    const rect = { ...place, width: CARD_WIDTH, height: draftHeight(kind) };
    this.making.add(rect);
    const done = () => void this.making.delete(rect);
    made.then(done, done);
  }

  /** In the graph view, where new cards go there too; the graph view sets it. */
  graphSpot: (() => { x: number; y: number }) | null = null;

  /** Places the cards without a place, next to `spot` when there is one. */
  placeNew(now = Date.now(), spot = this.chosenSpot(now)): void {
    let layout = placeNewCards(
      this.store.layout,
      this.store.cards,
      this.visible,
      this.heights,
      spot,
    );
    if (layout === this.store.layout) return;
    if (this.store.view.mode === "graph" && this.graphSpot) {
      const fresh = this.store.cards
        .filter((card) => layout.cards[card.id] && !this.store.layout.cards[card.id])
        // Newest first, as on the canvas.
        .sort((a, b) => (a.created < b.created ? 1 : a.created > b.created ? -1 : 0))
        .map((card) => card.id);
      layout = {
        ...layout,
        cards: { ...layout.cards, ...graphRows(fresh, this.graphSpot(), layout) },
      };
    }
    this.store.adjust(layout);
  }

  /** Camera moves for commands, which animate. */
  private readonly motion = new CameraMotion(
    () => this.camera,
    (camera: BoardView) => this.store.setView(camera),
  );

  moveCamera(target: BoardView): void {
    this.motion.move(target);
  }

  stopCamera(): void {
    this.motion.stop();
  }

  /** Where the camera is going: the end of a move in flight, else where it is. */
  private get aim(): BoardView | null {
    return this.motion.aim;
  }

  pan(dx: number, dy: number): void {
    this.stopCamera();
    const camera = this.camera;
    this.store.setView({
      ...camera,
      x: camera.x - dx / camera.zoom,
      y: camera.y - dy / camera.zoom,
    });
  }

  /** Scales around a point of the view (its centre for buttons and keys, which animate). */
  zoomBy(factor: number, around?: { x: number; y: number }): void {
    const camera = this.aim ?? this.camera;
    this.zoomTo(camera.zoom * factor, around);
  }

  /** "Actual size". */
  actualSize(): void {
    this.zoomTo(1);
  }

  private zoomTo(scale: number, around?: { x: number; y: number }): void {
    const camera = this.aim ?? this.camera;
    const point = around ?? insetCentre(this.insetView);
    const zoom = Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, scale));
    const worldX = camera.x + point.x / camera.zoom;
    const worldY = camera.y + point.y / camera.zoom;
    const target = { ...camera, zoom, x: worldX - point.x / zoom, y: worldY - point.y / zoom };
    if (around) {
      this.stopCamera();
      this.store.setView(target);
    } else this.moveCamera(target);
    announce(`Zoom ${Math.round(zoom * 100)}%`);
  }

  showEverything(): void {
    const bounds = boardBounds(this.store.layout, this.heights);
    const view = this.insetView;
    if (!bounds) {
      // The world's origin at the top left of the inset view.
      this.moveCamera({ ...this.camera, x: -view.left, y: -view.top, zoom: 1 });
      return;
    }
    this.moveCamera({ ...this.camera, ...fittingCamera(bounds, view, 32, ZOOM_MIN) });
  }

  /** Moves the camera just enough to show the card (and its group's name), 24 px clear. */
  reveal(id: string): void {
    const rect = revealedRect(this.shown, id, this.heights);
    if (rect) this.revealArea(rect);
  }

  /** Moves the camera just enough to show a world rectangle, 24 px clear of the edges. */
  revealArea(rect: Rect): void {
    const moved = revealingCamera(this.aim ?? this.camera, this.insetView, rect, 24);
    if (moved) this.moveCamera(moved);
  }

  /** Cards that went (removed in the other window, or by a Zotero sync) leave the selection, and
   * with the last of them the panel gives its room back. */
  dropGone(): void {
    const kept = this.selection.filter((id) => this.store.card(id));
    if (kept.length !== this.selection.length) this.selection = kept;
  }

  select(id: string, add: boolean): void {
    if (!add) this.selection = [id];
    else if (this.selection.includes(id)) this.selection = this.selection.filter((s) => s !== id);
    else this.selection = [...this.selection, id];
  }

  /** Commits a drag of the selected cards. */
  moveSelection(dx: number, dy: number): void {
    if (this.writable === false || (dx === 0 && dy === 0)) return;
    const ids = this.selection;
    const layout = moveCards(this.store.layout, ids, dx, dy, this.heights);
    const one = ids.length === 1;
    if (this.commit(layout, one ? "Move card" : "Move cards")) {
      announce(one ? "Moved the card" : `Moved ${ids.length} cards`);
    }
  }

  /** Alt+arrows: moves the selected cards a little; a burst of presses is one step. */
  nudge(dx: number, dy: number): void {
    const ids = this.selection.filter((id) => this.store.layout.cards[id]);
    if (!this.writable || ids.length === 0) return;
    const layout = moveCards(this.store.layout, ids, dx, dy, this.heights);
    const one = ids.length === 1;
    this.commit(layout, one ? "Move card" : "Move cards", `nudge:${ids.join(" ")}`);
  }

  /** Moves a group with its cards. */
  moveGroup(id: string, dx: number, dy: number): void {
    const layout = this.store.layout;
    const group = layout.groups.find((g) => g.id === id);
    if (!this.writable || !group || (dx === 0 && dy === 0)) return;
    const cards = { ...layout.cards };
    for (const member of group.cards) {
      const place = cards[member];
      if (place) {
        cards[member] = { ...place, x: Math.round(place.x + dx), y: Math.round(place.y + dy) };
      }
    }
    const moved = { ...group, arranged: true };
    if (moved.x !== undefined && moved.y !== undefined) {
      moved.x = Math.round(moved.x + dx);
      moved.y = Math.round(moved.y + dy);
    }
    const groups = layout.groups.map((g) => (g.id === id ? moved : g));
    if (this.commit({ ...layout, cards, groups }, "Move group")) announce("Moved the group");
  }

  /** Records a change of the board as one step, with the overlaps it made cleared. */
  private commit(layout: Layout, label: string, key?: string): boolean {
    return this.store.commit(tidyOverlaps(layout, this.heights), label, key);
  }

  /** Clears overlaps that changed heights or outside changes made, without a step. */
  tidyOverlaps(): void {
    if (!this.writable) return;
    const layout = tidyOverlaps(this.store.layout, this.heights);
    if (layout !== this.store.layout) this.store.adjust(layout);
  }

  /** Loaded, readable and not previewing a tidy. */
  get writable(): boolean {
    return this.store.loaded && !this.store.loadError && this.tidy?.state !== "preview";
  }

  async addNote(note: string): Promise<void> {
    // The spot chosen when the card is asked for: a draft written meanwhile chooses its own.
    const spot = this.chosenSpot();
    const text = normalisedText(note);
    if (!text) {
      notices.hint("Discarded the empty note");
      return;
    }
    try {
      const entry = await this.store.createAt({ kind: "note", note: text });
      this.placeNew(Date.now(), spot);
      this.selection = [entry.id];
      announce("Added the note");
    } catch (error) {
      notices.show("Couldn't add the note", { detail: errorText(error) });
    }
  }

  /** A quote card; its source is an address when it reads as one, else the site's name. */
  async addQuote(quote: string, source: string): Promise<void> {
    const spot = this.chosenSpot();
    const text = normalisedText(quote);
    if (!text) {
      notices.hint("Discarded the empty card");
      return;
    }
    const from = source.trim();
    const url = from ? webAddress(from) : null;
    const where = url ? { url } : from ? { site: from.slice(0, 200) } : {};
    try {
      const entry = await this.store.createAt({ kind: "quote", quote: text, ...where });
      this.placeNew(Date.now(), spot);
      this.selection = [entry.id];
      announce("Added the card");
    } catch (error) {
      notices.show("Couldn't add the card", { detail: errorText(error) });
    }
  }

  /** Saves the text of a note or quote written again; an emptied text is refused. */
  editText(id: string, written: string, source: string): void {
    const card = this.store.card(id);
    if (!card) return;
    const text = normalisedText(written);
    if (!text) {
      notices.show(
        card.kind === "note"
          ? "Kept the earlier text. To remove the note, choose Remove."
          : "Kept the earlier text. To remove the card, choose Remove.",
      );
      return;
    }
    const fields: Partial<Card> = {};
    if (card.kind === "note" && text !== card.note) fields.note = text;
    if (card.kind === "quote") {
      if (text !== card.quote) fields.quote = text;
      const from = source.trim();
      if (from !== (card.url ?? card.site ?? "")) {
        const url = from ? webAddress(from) : null;
        fields.url = url;
        fields.site = url || !from ? null : from.slice(0, 200);
      }
    }
    if (Object.keys(fields).length === 0) return;
    this.store.edit(id, fields, "Edit text");
    announce("Saved the text. Undo takes it back.");
  }

  /** "Fetch again" from the card menu, with an "Undo" for the earlier version. */
  async fetchAgain(id: string): Promise<void> {
    const card = this.store.card(id);
    if (!card) return;
    const title = cut(cardTitle(card), 40);
    announce(`Fetching ${title} again`);
    let fetched = false;
    try {
      fetched = await this.store.refetch(id);
    } catch {
      // The fetch state holds the message; the notice below says it failed.
    }
    if (!fetched) {
      notices.show(`Couldn't fetch ${title} again`);
      return;
    }
    announce(`Fetched "${title}" again. Undo brings back the earlier version.`);
    notices.show(`Fetched "${title}" again`, {
      actions: [{ label: "Undo", run: () => this.undo() }],
    });
  }

  /** Removes the selected cards, with one "Undo" that brings all of them back. */
  async removeSelection(): Promise<void> {
    const ids = this.selection;
    if (ids.length === 0) return;
    const titles = ids.map((id) => cardTitle(this.store.card(id)!));
    this.selection = [];
    const tokens: string[] = [];
    const removed: string[] = [];
    let failure: unknown = null;
    for (const [at, id] of ids.entries()) {
      try {
        tokens.push(await this.store.remove(id));
        removed.push(titles[at]!);
      } catch (error) {
        failure = error;
      }
    }
    if (tokens.length === 0) {
      notices.show(ids.length === 1 ? "Couldn't remove the card" : "Couldn't remove the cards", {
        detail: errorText(failure),
      });
      return;
    }
    // Cards that couldn't go are told of by what went wrong with the last of them.
    const text =
      tokens.length === 1 ? `Removed "${cut(removed[0]!, 48)}"` : `Removed ${tokens.length} cards`;
    notices.show(text, {
      detail: failure === null ? undefined : errorText(failure),
      actions: [{ label: "Undo", run: () => this.restore(tokens) }],
    });
  }

  private async restore(tokens: string[]): Promise<void> {
    const back: string[] = [];
    for (const token of tokens) {
      try {
        back.push((await this.store.restore(token)).id);
      } catch (error) {
        notices.show(
          tokens.length === 1 ? "Couldn't bring the card back" : "Couldn't bring the cards back",
          { detail: errorText(error) },
        );
      }
    }
    this.selection = back;
  }

  private titled(id: string): string {
    const card = this.store.card(id);
    return `"${cut(card ? cardTitle(card) : "", 40)}"`;
  }

  /** Connects `from` to `to`, as one step. */
  connect(from: string, to: string): void {
    const a = this.store.card(from);
    const b = this.store.card(to);
    if (!a || !b) return;
    this.store.relink(connected(a, b), "Connect cards");
    const text = `Connected ${this.titled(from)} and ${this.titled(to)}`;
    announce(`${text}. Undo takes it back.`);
    notices.show(text, { actions: [{ label: "Undo", run: () => this.undo() }] });
  }

  disconnect(from: string, to: string): void {
    const a = this.store.card(from);
    const b = this.store.card(to);
    if (!a || !b) return;
    this.store.relink(disconnected(a, b), "Disconnect cards");
    announce(`Disconnected ${this.titled(to)}. Undo puts the connection back.`);
  }

  /** Types why two cards belong together; a burst of typing is one step. */
  noteConnection(from: string, to: string, note: string): void {
    const a = this.store.card(from);
    const b = this.store.card(to);
    if (!a || !b) return;
    const pair = pairKey(from, to).join(" ");
    this.store.relink(
      withConnectionNote(a, b, note),
      "Edit why they belong together",
      `note:${pair}`,
    );
  }

  ignoreSuggestion(from: string, to: string): void {
    const pair = pairKey(from, to);
    const known = this.store.layout.ignoredLinks ?? [];
    if (known.some(([a, b]) => a === pair[0] && b === pair[1])) return;
    const ignoredLinks = [...known, pair].sort((x, y) => x.join(" ").localeCompare(y.join(" ")));
    if (this.commit({ ...this.store.layout, ignoredLinks }, "Ignore suggestion")) {
      announce(`Ignored the suggestion to connect ${this.titled(to)}. Undo brings it back.`);
    }
  }

  /** Canvas or graph; a tidy preview ends with the canvas. */
  setMode(mode: "canvas" | "graph"): void {
    if (this.store.view.mode === mode) return;
    if (mode === "graph") this.tidy = null;
    this.store.setView({ ...this.store.view, mode });
    announce(
      mode === "graph" ? "Graph view. Lines show connections between cards." : "Canvas view",
    );
  }

  undo(): void {
    const label = this.store.undo();
    announce(label ? `Undid: ${label}` : "Nothing to undo");
  }

  redo(): void {
    const label = this.store.redo();
    announce(label ? `Redid: ${label}` : "Nothing to redo");
  }

  async startTidy(): Promise<void> {
    if (this.tidy?.state === "working") return;
    this.tidy = { state: "working" };
    try {
      const store = this.store;
      const state = await tidyByTopic(
        store.cards,
        store.layout,
        (paths) => store.texts(paths),
        this.grouper,
      );
      this.tidy = state;
      if (state.state === "empty" && state.reason === "none") announce("No shared topics found");
    } catch (error) {
      this.tidy = { state: "failed", message: errorText(error) };
    }
  }

  renameProposal(id: string, name: string): void {
    this.editProposals((proposals) =>
      proposals.map((p) =>
        p.id === id ? { ...p, name: name.replace(/\s+/g, " ").slice(0, 80) } : p,
      ),
    );
  }

  dropProposal(id: string): void {
    this.editProposals((proposals) => proposals.filter((p) => p.id !== id));
  }

  takeOut(proposal: string, card: string): void {
    this.editProposals((proposals) =>
      proposals
        .map((p) => (p.id === proposal ? { ...p, cards: p.cards.filter((c) => c !== card) } : p))
        .filter((p) => p.cards.length > 0),
    );
  }

  private editProposals(change: (proposals: Proposal[]) => Proposal[]) {
    if (this.tidy?.state !== "preview") return;
    this.tidy = { ...this.tidy, proposals: change(this.tidy.proposals) };
  }

  /** The layout that applying `proposals` makes: each a new group, side by side. */
  private tidied(proposals: Proposal[]): Placement {
    const moving = new Set(proposals.flatMap((p) => p.cards));
    const placed = this.store.placed;
    const layout: Placement = {
      ...placed,
      groups: placed.groups
        .map((group) => ({ ...group, cards: group.cards.filter((id) => !moving.has(id)) }))
        .filter((group) => group.cards.length > 0),
    };
    // The new groups go below what stays where it is, so that they cover none of it.
    const staying = {
      ...layout,
      cards: Object.fromEntries(Object.entries(layout.cards).filter(([id]) => !moving.has(id))),
    };
    const rest = boardBounds(staying, this.heights);
    const origin = rest
      ? { x: rest.x, y: rest.y + rest.height + 48 }
      : (boardBounds(placed, this.heights) ?? { x: 24, y: 24 });
    const cards = { ...layout.cards };
    let x = origin.x;
    const y = origin.y;
    for (const proposal of proposals) {
      const places = masonry(proposal.cards, { x: x + 20, y: y + 36 }, this.heights);
      Object.assign(cards, places);
      const columns = Math.min(4, Math.ceil(Math.sqrt(proposal.cards.length)));
      x += columns * 248 + 40 + 48;
    }
    return { ...layout, cards, groups: [...layout.groups, ...appliedGroups(proposals)] };
  }

  /**
   * What the canvas shows: the board, or during a tidy preview the board as it would be, worked
   * out once for all its readers. The camera is not part of it, so that panning redraws nothing
   * but the camera's transform.
   */
  readonly shown: Placement = $derived.by(() =>
    this.tidy?.state === "preview" ? this.tidied(this.tidy.proposals) : this.store.placed,
  );

  /** Makes the proposals real groups, laid out as `tidied` shows them, as one undo step. */
  applyTidy(): void {
    if (this.tidy?.state !== "preview") return;
    const proposals = this.tidy.proposals;
    this.tidy = null;
    if (proposals.length === 0) return;
    this.commit({ ...this.tidied(proposals), view: this.store.view }, "Tidy by topic");
    const count = proposals.reduce((sum, p) => sum + p.cards.length, 0);
    const text =
      proposals.length === 1
        ? `Made a group of ${count} cards. Undo puts the cards back.`
        : `Made ${proposals.length} groups of ${count} cards. Undo puts the cards back.`;
    announce(text);
    notices.show(text.replace(/ Undo puts the cards back\.$/, ""), {
      actions: [{ label: "Undo", run: () => this.undo() }],
    });
    this.showEverything();
  }

  /** Makes the selected cards one new group ("Make a group"). */
  groupSelection(): boolean {
    const ids = this.selection.filter((id) => this.store.layout.cards[id]);
    if (!this.writable || ids.length === 0) return false;
    const layout = groupCards(this.store.layout, ids, this.heights);
    const one = ids.length === 1;
    if (!this.commit(layout, one ? "Group card" : "Group cards")) return false;
    announce(one ? "Made a group with 1 card" : `Made a group with ${ids.length} cards`);
    this.renaming = this.store.layout.groups.at(-1)?.id ?? null;
    return true;
  }

  /** Removes the groups of the selected cards; the cards stay. */
  ungroupSelection(): void {
    if (!this.writable) return;
    const { layout, removed } = ungroupCards(this.store.layout, this.selection);
    if (removed === 0) return;
    if (this.commit(layout, removed === 1 ? "Ungroup" : "Ungroup groups")) {
      announce(
        removed === 1
          ? "Removed the group. The cards stay where they are."
          : `Removed ${removed} groups. The cards stay where they are.`,
      );
    }
  }

  /** Takes the selected cards out of their groups. */
  takeOutOfGroups(): void {
    const chosen = new Set(this.selection);
    const layout = this.store.layout;
    const groups = layout.groups
      .map((group) => ({ ...group, cards: group.cards.filter((id) => !chosen.has(id)) }))
      .filter((group) => group.cards.length > 0);
    const taken = this.selection.filter((id) => layout.groups.some((g) => g.cards.includes(id)));
    if (!this.writable || taken.length === 0) return;
    if (this.commit({ ...layout, groups }, "Take out of the group")) {
      announce(
        taken.length === 1
          ? "Took the card out of its group"
          : `Took ${taken.length} cards out of their groups`,
      );
    }
  }

  /** Renames a group; a name that is not empty marks it named. */
  renameGroup(id: string, name: string): void {
    const text = name.replace(/\s+/g, " ").trim().slice(0, 80);
    const groups = this.store.layout.groups.map((group) =>
      group.id === id ? { ...group, name: text, named: text !== "" } : group,
    );
    this.commit({ ...this.store.layout, groups }, "Rename group");
  }

  /** Aligns or sorts the whole board, or one group. */
  arrange(arrangement: Arrangement, group?: string): void {
    if (!this.writable) return;
    const order = (ids: string[]) =>
      orderCards(this.store.layout, ids, arrangement, (id) => this.store.card(id), cardTitle);
    const layout = arrangeBoard(this.store.layout, this.heights, order, group);
    const texts = (group === undefined ? BOARD_ARRANGED : GROUP_ARRANGED)[arrangement];
    const marked =
      group === undefined
        ? layout
        : {
            ...layout,
            groups: layout.groups.map((g) => (g.id === group ? { ...g, arranged: true } : g)),
          };
    if (layout === this.store.layout || !this.commit(marked, texts.step)) {
      announce(texts.unchanged);
      return;
    }
    announce(texts.done);
    if (group === undefined) this.showEverything();
  }

  cancelTidy(): void {
    this.tidy = null;
  }

  dispose(): void {
    clearInterval(this.clock);
    this.stopCamera();
    this.grouper.dispose();
  }
}
