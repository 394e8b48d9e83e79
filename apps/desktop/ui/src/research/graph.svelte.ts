import type { Camera, CardEntry } from "@/bridge/research";
import { untrack } from "svelte";
import { announce } from "@/kit/announce";
import { nearestPoint, SPOT_KEPT_MS, type Direction } from "./geometry";
import {
  CameraMotion,
  fittingCamera,
  insetCentre,
  insetView,
  VIEW_INSET,
  revealingCamera,
} from "./camera-motion";
import { cardKind, cardTitle, hostOf } from "./card-labels";
import type { FetchState } from "./fetches.svelte";
import {
  layoutGraph,
  NODE_WIDTH,
  nodeHeight,
  type GraphEdge,
  type GraphLayout,
} from "./graph-layout";
import type { SuggestionIndex } from "./suggestion-index.svelte";
import type { ResearchStore } from "./store.svelte";
import type { Suggestion } from "./topics/suggestions";

export const GRAPH_ZOOM_MIN = 0.05;
export const GRAPH_ZOOM_MAX = 2.5;

/** What the graph view decides: its lines, its layout and its camera. */
export class GraphController {
  readonly store: ResearchStore;
  readonly index: SuggestionIndex;
  viewport = $state.raw({ width: 1000, height: 700 });

  /** How much of the view's right side a panel covers. */
  private readonly rightInset: () => number;

  /** How much of the view's top the board's header covers. */
  private readonly topInset: () => number;

  constructor(
    store: ResearchStore,
    index: SuggestionIndex,
    rightInset: () => number = () => 0,
    topInset: () => number = () => VIEW_INSET,
  ) {
    this.store = store;
    this.index = index;
    this.rightInset = rightInset;
    this.topInset = topInset;
  }

  private get insetView() {
    return insetView(this.viewport, this.rightInset(), this.topInset());
  }

  // The parts of the layout that the graph's shape depends on. A camera move changes none of them,
  // so it neither lays the graph out again nor looks for suggestions again.
  private readonly groups = $derived.by(() => this.store.placed.groups);
  private readonly places = $derived.by(() => this.store.placed.cards);
  private readonly ignoredLinks = $derived.by(() => this.store.placed.ignoredLinks);

  readonly suggestions = $derived.by((): Suggestion[] => {
    void this.index.model;
    void this.ignoredLinks;
    void this.store.cards;
    // What else the index reads of the layout is no input here.
    return untrack(() => this.index.board());
  });

  /** Connections once a pair, whichever card holds them. */
  readonly connections = $derived.by((): [string, string][] => {
    const known = new Set(this.store.cards.map((card) => card.id));
    const pairs = new Map<string, [string, string]>();
    for (const card of this.store.cards) {
      for (const other of card.connections) {
        if (!known.has(other) || other === card.id) continue;
        const pair: [string, string] = card.id < other ? [card.id, other] : [other, card.id];
        pairs.set(pair.join(" "), pair);
      }
    }
    return [...pairs.values()];
  });

  readonly edges = $derived.by((): GraphEdge[] => [
    ...this.connections.map(([a, b]) => ({ a, b, weight: 2 })),
    ...this.suggestions.map(({ pair: [a, b] }) => ({ a, b, weight: 0.6 })),
  ]);

  readonly layout = $derived.by((): GraphLayout =>
    layoutGraph(this.store.cards, { cards: this.places, groups: this.groups }, this.edges, (id) => {
      const card = this.store.card(id);
      return nodeHeight(card ? cardTitle(card) : "");
    }),
  );

  get camera(): Camera {
    const graph = this.store.view.graph;
    if (graph && Number.isFinite(graph.zoom)) return graph;
    return this.fitted();
  }

  private fitted(): Camera {
    return fittingCamera(this.layout.bounds, this.insetView, 40, GRAPH_ZOOM_MIN);
  }

  private setCamera(camera: Camera): void {
    this.store.setView({ ...this.store.view, graph: camera });
  }

  /** Camera moves for commands (buttons, keys, showing everything), which animate. */
  private readonly motion = new CameraMotion(
    () => this.camera,
    (camera: Camera) => this.setCamera(camera),
  );

  pan(dx: number, dy: number): void {
    this.motion.stop();
    const camera = this.camera;
    this.setCamera({ ...camera, x: camera.x - dx / camera.zoom, y: camera.y - dy / camera.zoom });
  }

  /** Scales around a point of the view: the pointer's at once, else the centre, animated. */
  zoomBy(factor: number, around?: { x: number; y: number }): void {
    this.zoomTo((this.motion.aim ?? this.camera).zoom * factor, around);
  }

  /** "Actual size". */
  actualSize(): void {
    this.zoomTo(1);
  }

  private zoomTo(scale: number, around?: { x: number; y: number }): void {
    const camera = this.motion.aim ?? this.camera;
    const point = around ?? insetCentre(this.insetView);
    const zoom = Math.min(GRAPH_ZOOM_MAX, Math.max(GRAPH_ZOOM_MIN, scale));
    const worldX = camera.x + point.x / camera.zoom;
    const worldY = camera.y + point.y / camera.zoom;
    const target = { zoom, x: worldX - point.x / zoom, y: worldY - point.y / zoom };
    if (around) {
      this.motion.stop();
      this.setCamera(target);
    } else this.motion.move(target);
    announce(`Zoom ${Math.round(zoom * 100)}%`);
  }

  showEverything(): void {
    this.motion.move(this.fitted());
  }

  /** A point the user chose for the next cards: where they double-clicked. */
  private chosen: { x: number; y: number; at: number } | null = null;

  /** The graph point under a point of the view. */
  worldPoint(point: { x: number; y: number }): { x: number; y: number } {
    const camera = this.camera;
    return { x: camera.x + point.x / camera.zoom, y: camera.y + point.y / camera.zoom };
  }

  /** New cards go to this graph point for the next 20 seconds. */
  chooseSpot(point: { x: number; y: number }, now = Date.now()): void {
    this.chosen = { ...point, at: now };
  }

  /** Where new cards go: the chosen point while it lasts, else the centre of the view. */
  spot(now = Date.now()): { x: number; y: number } {
    if (this.chosen && now - this.chosen.at < SPOT_KEPT_MS) return this.chosen;
    return this.worldPoint(insetCentre(this.insetView));
  }

  /** Moves the camera just enough to show a node, 40 px clear of the edges. */
  reveal(id: string): void {
    const node = this.layout.nodes.get(id);
    if (!node) return;
    const rect = {
      x: node.x - NODE_WIDTH / 2,
      y: node.y - node.height / 2,
      width: NODE_WIDTH,
      height: node.height,
    };
    const moved = revealingCamera(this.motion.aim ?? this.camera, this.insetView, rect, 40);
    if (moved) this.motion.move(moved);
  }

  dispose(): void {
    this.motion.stop();
  }
}

/**
 * The node that an arrow key goes to from `from`: the nearest linked node that way, else the
 * nearest node; and how it is linked to `from`.
 */
export function nodeToward(
  layout: GraphLayout,
  edges: readonly GraphEdge[],
  from: string,
  direction: Direction,
): { id: string; link: "connected" | "suggested" | null } | null {
  const origin = layout.nodes.get(from);
  if (!origin) return null;
  const links = new Map<string, "connected" | "suggested">();
  for (const { a, b, weight } of edges) {
    const other = a === from ? b : b === from ? a : null;
    // A connection outweighs a suggestion for the same pair.
    if (other && links.get(other) !== "connected") {
      links.set(other, weight >= 2 ? "connected" : "suggested");
    }
  }
  const others = [...layout.nodes].filter(([id]) => id !== from);
  const id =
    nearestPoint(
      others.filter(([other]) => links.has(other)),
      origin,
      direction,
    ) ?? nearestPoint(others, origin, direction);
  return id ? { id, link: links.get(id) ?? null } : null;
}

/** The second line of a node. */
export function nodeLine(card: CardEntry, fetch: FetchState | undefined): string {
  if (fetch?.status === "loading") return fetch.again ? "Fetching again..." : "Fetching preview...";
  if (fetch?.status === "failed" && fetch.again) return "Couldn't fetch again";
  const site = card.kind === "link" ? card.site?.trim() || hostOf(card.url) : null;
  return site ? `${cardKind(card)} · ${site}` : cardKind(card);
}

/** What a screen reader hears of a node. */
export function nodeLabel(
  card: CardEntry,
  group: string | null,
  connected: number,
  suggested: number,
): string {
  const parts = [cardKind(card)];
  if (group) parts.push(`in ${group}`);
  if (connected > 0)
    parts.push(connected === 1 ? "connected to 1 card" : `connected to ${connected} cards`);
  if (suggested > 0)
    parts.push(suggested === 1 ? "1 suggested connection" : `${suggested} suggested connections`);
  return `${cardTitle(card)}. ${parts.join(", ")}`;
}
