import type { CardEntry, Layout, Place } from "@/bridge/research";

/** Where a card's node lies in the graph, by its centre. */
export interface GraphNode {
  id: string;
  x: number;
  y: number;
  height: number;
}

export interface GraphHalo {
  id: string;
  name: string;
  x: number;
  y: number;
  rx: number;
  ry: number;
}

export interface GraphEdge {
  a: string;
  b: string;
  weight: number;
}

export interface GraphLayout {
  nodes: Map<string, GraphNode>;
  halos: GraphHalo[];
  bounds: { x: number; y: number; width: number; height: number };
}

export const NODE_WIDTH = 184;
const HALF = NODE_WIDTH / 2;
const SPACING = 210;
const GAP_X = 48;
const GAP_Y = 28.8;

/** A node is as tall as the lines its title wraps to, at most three. */
export function nodeHeight(title: string): number {
  const lines = Math.min(3, Math.max(1, Math.ceil(title.length / 24)));
  return [52, 68, 84][lines - 1]!;
}

interface Cluster {
  id: string;
  members: { id: string; dx: number; dy: number; height: number }[];
  x: number;
  y: number;
  halfWidth: number;
  halfHeight: number;
  fixed: boolean;
  name?: string;
  halo?: { rx: number; ry: number };
}

function strength(edges: GraphEdge[]) {
  const total = new Map<string, number>();
  for (const { a, b, weight } of edges) {
    total.set(a, (total.get(a) ?? 0) + weight);
    total.set(b, (total.get(b) ?? 0) + weight);
  }
  return total;
}

/** The group's members: strongest first, then breadth-first along the heaviest edges. */
function memberOrder(ids: string[], edges: GraphEdge[]): string[] {
  const inside = new Set(ids);
  const local = edges.filter(({ a, b }) => inside.has(a) && inside.has(b));
  const total = strength(local);
  const byStrength = [...ids].sort(
    (x, y) => (total.get(y) ?? 0) - (total.get(x) ?? 0) || (x < y ? -1 : 1),
  );
  const order: string[] = [];
  const seen = new Set<string>();
  for (const start of byStrength) {
    if (seen.has(start)) continue;
    const queue = [start];
    seen.add(start);
    while (queue.length > 0) {
      const id = queue.shift()!;
      order.push(id);
      const next = local
        .filter(({ a, b }) => a === id || b === id)
        .map(({ a, b, weight }) => ({ other: a === id ? b : a, weight }))
        .filter(({ other }) => !seen.has(other))
        .sort((x, y) => y.weight - x.weight || (x.other < y.other ? -1 : 1));
      for (const { other } of next) {
        seen.add(other);
        queue.push(other);
      }
    }
  }
  return order;
}

function groupCluster(
  id: string,
  name: string,
  ids: string[],
  height: (id: string) => number,
): Cluster {
  const n = ids.length;
  const columns = Math.min(n, Math.max(1, Math.round(Math.sqrt(1.4 * n))));
  const rows = Math.ceil(n / columns);
  const tallest = Math.max(...ids.map(height));
  const rowHeight = tallest + 30;
  const members = ids.map((member, index) => {
    const row = Math.floor(index / columns);
    const column = index % columns;
    const inRow = row === rows - 1 ? n - row * columns : columns;
    const shift = rows > 1 && columns > 1 && row % 2 === 1 ? 105 : 0;
    return {
      id: member,
      dx: (column - (inRow - 1) / 2) * SPACING + shift,
      dy: (row - (rows - 1) / 2) * rowHeight + 17,
      height: height(member),
    };
  });
  const spanX = (columns - 1) * SPACING;
  const spanY = (rows - 1) * rowHeight;
  const rx = ((spanX + 184) / 2) * Math.SQRT2 + 26;
  const ry = Math.max(((spanY + tallest + 34) / 2) * Math.SQRT2 + 26, tallest + 60);
  return {
    id,
    name,
    members,
    x: 0,
    y: 0,
    halfWidth: rx,
    halfHeight: ry,
    fixed: false,
    halo: { rx, ry },
  };
}

/**
 * Lays out the graph: every group as one cluster in a halo, every other card alone, pulled
 * together along their edges and pushed apart where they overlap. Deterministic.
 */
export function layoutGraph(
  cards: readonly CardEntry[],
  layout: Pick<Layout, "cards" | "groups">,
  edges: GraphEdge[],
  height: (id: string) => number,
): GraphLayout {
  const known = new Set(cards.map((card) => card.id));
  const owner = new Map<string, string>();
  const clusters: Cluster[] = [];
  for (const group of layout.groups) {
    const ids = group.cards.filter((id) => known.has(id) && !owner.has(id));
    if (ids.length === 0) continue;
    for (const id of ids) owner.set(id, group.id);
    clusters.push(
      groupCluster(group.id, group.named ? group.name : "", memberOrder(ids, edges), height),
    );
  }
  for (const card of cards) {
    if (owner.has(card.id)) continue;
    owner.set(card.id, card.id);
    const pinned = layout.cards[card.id]?.graph;
    const h = height(card.id);
    clusters.push({
      id: card.id,
      members: [{ id: card.id, dx: 0, dy: 0, height: h }],
      x: pinned?.x ?? 0,
      y: pinned?.y ?? 0,
      halfWidth: HALF,
      halfHeight: h / 2,
      fixed: Boolean(pinned),
    });
  }
  const index = new Map(clusters.map((cluster, at) => [cluster.id, at]));
  const links = new Map<string, { a: number; b: number; weight: number }>();
  for (const { a, b, weight } of edges) {
    const x = index.get(owner.get(a) ?? "");
    const y = index.get(owner.get(b) ?? "");
    if (x === undefined || y === undefined || x === y) continue;
    const [lo, hi] = x < y ? [x, y] : [y, x];
    const key = `${lo} ${hi}`;
    const link = links.get(key) ?? { a: lo, b: hi, weight: 0 };
    link.weight += weight;
    links.set(key, link);
  }
  const degree = new Map<number, number>();
  for (const { a, b } of links.values()) {
    degree.set(a, (degree.get(a) ?? 0) + 1);
    degree.set(b, (degree.get(b) ?? 0) + 1);
  }
  const order = clusters
    .map((_, at) => at)
    .sort(
      (x, y) =>
        clusters[y]!.members.length - clusters[x]!.members.length ||
        (degree.get(y) ?? 0) - (degree.get(x) ?? 0) ||
        (clusters[x]!.id < clusters[y]!.id ? -1 : 1),
    );
  order.forEach((at, i) => {
    const cluster = clusters[at]!;
    if (cluster.fixed) return;
    const radius = 150 * Math.sqrt(i) * 1.2;
    cluster.x = radius * Math.cos(i * 2.399963229728653) * 1.4;
    cluster.y = radius * Math.sin(i * 2.399963229728653);
  });
  settle(clusters, [...links.values()]);
  const nodes = new Map<string, GraphNode>();
  const halos: GraphHalo[] = [];
  let minX = Infinity,
    minY = Infinity,
    maxX = -Infinity,
    maxY = -Infinity;
  for (const cluster of clusters) {
    cluster.x = Math.round(cluster.x);
    cluster.y = Math.round(cluster.y);
    for (const member of cluster.members) {
      nodes.set(member.id, {
        id: member.id,
        x: cluster.x + member.dx,
        y: cluster.y + member.dy,
        height: member.height,
      });
    }
    if (cluster.halo) {
      halos.push({
        id: cluster.id,
        name: cluster.name ?? "",
        x: cluster.x,
        y: cluster.y,
        ...cluster.halo,
      });
    }
    minX = Math.min(minX, cluster.x - cluster.halfWidth);
    minY = Math.min(minY, cluster.y - cluster.halfHeight);
    maxX = Math.max(maxX, cluster.x + cluster.halfWidth);
    maxY = Math.max(maxY, cluster.y + cluster.halfHeight);
  }
  const bounds =
    clusters.length === 0
      ? { x: 0, y: 0, width: 0, height: 0 }
      : { x: minX, y: minY, width: maxX - minX, height: maxY - minY };
  return { nodes, halos, bounds };
}

function settle(clusters: Cluster[], links: { a: number; b: number; weight: number }[]) {
  const iterations = clusters.length > 160 ? 140 : 260;
  const size = (cluster: Cluster) => cluster.members.length;
  for (let i = 0; i < iterations; i++) {
    const t = 1 - i / iterations;
    for (const { a, b, weight } of links) {
      const first = clusters[a]!;
      const second = clusters[b]!;
      const dx = second.x - first.x;
      const dy = second.y - first.y;
      const distance = Math.hypot(dx, dy) || 1;
      const rest =
        Math.max(first.halfWidth, first.halfHeight) +
        Math.max(second.halfWidth, second.halfHeight) +
        48;
      const pull = Math.min(0.2, 0.04 * Math.log(1 + weight)) * t * (distance - rest);
      const share = size(first) + size(second);
      const ux = dx / distance;
      const uy = dy / distance;
      if (!first.fixed) {
        const part = second.fixed ? 1 : size(second) / share;
        first.x += ux * pull * part;
        first.y += uy * pull * part;
      }
      if (!second.fixed) {
        const part = first.fixed ? 1 : size(first) / share;
        second.x -= ux * pull * part;
        second.y -= uy * pull * part;
      }
    }
    for (const cluster of clusters) {
      if (cluster.fixed) continue;
      cluster.x -= cluster.x * 0.012 * t;
      cluster.y -= cluster.y * 0.018 * t;
    }
    separate(clusters, 0.5);
  }
  for (let pass = 0; pass < 400; pass++) if (!separate(clusters, 0.55)) break;
}

/** Pushes overlapping clusters apart; answers whether any overlapped. */
function separate(clusters: Cluster[], strength: number): boolean {
  let moved = false;
  for (let a = 0; a < clusters.length; a++) {
    for (let b = a + 1; b < clusters.length; b++) {
      const first = clusters[a]!;
      const second = clusters[b]!;
      if (first.fixed && second.fixed) continue;
      const overlapX = first.halfWidth + second.halfWidth + GAP_X - Math.abs(second.x - first.x);
      const overlapY = first.halfHeight + second.halfHeight + GAP_Y - Math.abs(second.y - first.y);
      if (overlapX <= 0 || overlapY <= 0) continue;
      moved = true;
      const alongX =
        overlapX / (first.halfWidth + second.halfWidth) <
        overlapY / (first.halfHeight + second.halfHeight);
      const share = first.members.length + second.members.length;
      const firstPart = first.fixed ? 0 : second.fixed ? 1 : second.members.length / share;
      const secondPart = second.fixed ? 0 : first.fixed ? 1 : first.members.length / share;
      const push = (alongX ? overlapX : overlapY) * strength;
      const sign = (alongX ? second.x - first.x : second.y - first.y) >= 0 ? 1 : -1;
      if (alongX) {
        first.x -= sign * push * firstPart;
        second.x += sign * push * secondPart;
      } else {
        first.y -= sign * push * firstPart;
        second.y += sign * push * secondPart;
      }
    }
  }
  return moved;
}

/**
 * Graph places for new cards, added to their canvas places: rows of 3 from `origin`, 216 across
 * and 92 down, rounded.
 */
export function graphRows(
  ids: string[],
  origin: { x: number; y: number },
  layout: Layout,
): Record<string, Place> {
  return Object.fromEntries(
    ids.map((id, index) => [
      id,
      {
        ...layout.cards[id]!,
        graph: {
          x: Math.round(origin.x + (index % 3) * 216),
          y: Math.round(origin.y + Math.floor(index / 3) * 92),
        },
      },
    ]),
  );
}
