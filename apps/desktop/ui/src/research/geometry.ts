import type { CardEntry, Group, Layout, Placement } from "@/bridge/research";

export const CARD_WIDTH = 224;
export const GAP = 24;
export const COLUMN = CARD_WIDTH + GAP;

/** How long a spot the user chose decides where new cards go. */
export const SPOT_KEPT_MS = 20_000;

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A card's height before it is drawn and measured. */
export function estimatedHeight(card: CardEntry | undefined): number {
  if (!card) return 160;
  const lines = (text: string | null | undefined, per: number) =>
    Math.min(6, Math.ceil((text ?? "").length / per));
  let height: number;
  if (card.kind === "note") return 96 + 20 * lines(card.note, 34);
  if (card.kind === "quote") height = 96 + 20 * lines(card.quote, 32);
  else if (card.kind === "link") height = 176 + (card.description ? 34 : 0);
  else height = 168;
  return height + (card.note ? 48 : 0);
}

export type Heights = (id: string) => number;

export function cardRect(layout: Placement, id: string, heights: Heights): Rect | null {
  const place = layout.cards[id];
  return place ? { x: place.x, y: place.y, width: CARD_WIDTH, height: heights(id) } : null;
}

/** The bounds of a group's placed cards, padded for its name; else the rectangle it kept. */
export function groupRect(layout: Placement, group: Group, heights: Heights): Rect | null {
  const rects = group.cards.flatMap((id) => cardRect(layout, id, heights) ?? []);
  if (rects.length === 0) {
    const { x, y, width, height } = group;
    return x !== undefined && y !== undefined && width !== undefined && height !== undefined
      ? { x, y, width, height }
      : null;
  }
  const left = Math.min(...rects.map((r) => r.x)) - 20;
  const top = Math.min(...rects.map((r) => r.y)) - 36;
  const right = Math.max(...rects.map((r) => r.x + r.width)) + 20;
  const bottom = Math.max(...rects.map((r) => r.y + r.height)) + 20;
  return { x: left, y: top, width: right - left, height: bottom - top };
}

export const overlaps = (a: Rect, b: Rect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

export const grown = (rect: Rect, by: number): Rect => ({
  x: rect.x - by,
  y: rect.y - by,
  width: rect.width + 2 * by,
  height: rect.height + 2 * by,
});

/** The rectangles that a new card must keep clear of: groups, and loose cards but `skip`. */
export function obstacles(
  layout: Placement,
  heights: Heights,
  skip: ReadonlySet<string> = new Set(),
): Rect[] {
  const grouped = new Set(layout.groups.flatMap((group) => group.cards));
  const rects: Rect[] = layout.groups.flatMap((group) => groupRect(layout, group, heights) ?? []);
  for (const id of Object.keys(layout.cards)) {
    if (!grouped.has(id) && !skip.has(id)) rects.push(cardRect(layout, id, heights)!);
  }
  return rects;
}

const BAND = 256;

/** Rectangles by the horizontal bands they cross, so that a spot is checked against its neighbours. */
class Obstacles {
  private readonly bands = new Map<number, Rect[]>();

  constructor(rects: Rect[]) {
    for (const rect of rects) this.add(rect);
  }

  add(rect: Rect): void {
    for (
      let band = Math.floor(rect.y / BAND);
      band <= Math.floor((rect.y + rect.height) / BAND);
      band++
    ) {
      const list = this.bands.get(band) ?? [];
      list.push(rect);
      this.bands.set(band, list);
    }
  }

  hits(rect: Rect): boolean {
    for (
      let band = Math.floor(rect.y / BAND);
      band <= Math.floor((rect.y + rect.height) / BAND);
      band++
    ) {
      if (this.bands.get(band)?.some((other) => overlaps(rect, other))) return true;
    }
    return false;
  }
}

/** The first free spot in reading order within `area`: rows every 16 px, columns 248 apart. */
export function readingOrderSpot(
  area: Rect,
  height: number,
  taken: Rect[] | Obstacles,
): { x: number; y: number } {
  const index = taken instanceof Obstacles ? taken : new Obstacles(taken);
  const left = area.x + GAP;
  const columns = Math.max(1, Math.floor((area.width - GAP) / COLUMN));
  for (let y = area.y + GAP; ; y += 16) {
    for (let column = 0; column < columns; column++) {
      const spot = { x: left + column * COLUMN, y, width: CARD_WIDTH, height };
      if (!index.hits(grown(spot, GAP - 0.5))) return { x: spot.x, y };
    }
  }
}

/**
 * The free spot nearest to `anchor`: the card centred on it, 24 above; else rings of spots half a
 * column across and 48 down, nearest first (height counting 1.4 times), then by y and x.
 */
function nearestSpot(
  anchor: { x: number; y: number },
  height: number,
  taken: Obstacles,
): { x: number; y: number } {
  const start = { x: anchor.x - CARD_WIDTH / 2, y: anchor.y - GAP };
  const free = (spot: { x: number; y: number }) =>
    !taken.hits(grown({ ...spot, width: CARD_WIDTH, height }, GAP - 0.5));
  if (free(start)) return start;
  const across = COLUMN / 2;
  for (let ring = 1; ring < 60; ring++) {
    const spots: { x: number; y: number; distance: number }[] = [];
    for (let i = -ring; i <= ring; i++) {
      for (let j = -ring; j <= ring; j++) {
        if (Math.max(Math.abs(i), Math.abs(j)) !== ring) continue;
        const dx = i * across;
        const dy = j * 48;
        spots.push({ x: start.x + dx, y: start.y + dy, distance: Math.hypot(dx, dy * 1.4) });
      }
    }
    spots.sort((a, b) => a.distance - b.distance || a.y - b.y || a.x - b.x);
    const spot = spots.find(free);
    if (spot) return { x: spot.x, y: spot.y };
  }
  return start;
}

/**
 * Places for the cards that have none, newest first, so that none overlaps another: next to
 * `spot` when the user chose one, else in reading order over what is in view.
 */
export function placeNewCards(
  layout: Layout,
  cards: CardEntry[],
  visible: Rect,
  heights: Heights,
  spot?: { x: number; y: number },
): Layout {
  const unplaced = cards
    .filter((card) => !Object.hasOwn(layout.cards, card.id))
    .sort((a, b) => (a.created < b.created ? 1 : a.created > b.created ? -1 : 0));
  if (unplaced.length === 0) return layout;
  const width = Math.max(visible.width, Math.ceil(Math.sqrt(1.5 * unplaced.length)) * COLUMN + GAP);
  const area = { ...visible, width };
  const taken = new Obstacles(obstacles(layout, heights));
  const placed = { ...layout.cards };
  if (spot) {
    let anchor = spot;
    for (const card of unplaced) {
      const height = heights(card.id);
      const place = nearestSpot(anchor, height, taken);
      placed[card.id] = { x: Math.round(place.x), y: Math.round(place.y) };
      taken.add({ ...place, width: CARD_WIDTH, height });
      anchor = { x: anchor.x + COLUMN, y: anchor.y };
    }
    return { ...layout, cards: placed };
  }
  // Spots fill in reading order, so a card of no more height than the last never fits above it.
  let top = area.y;
  let lastHeight = Infinity;
  for (const card of unplaced) {
    const height = heights(card.id);
    const from = height >= lastHeight ? top : area.y;
    const spot = readingOrderSpot({ ...area, y: from, height: area.height }, height, taken);
    placed[card.id] = spot;
    taken.add({ ...spot, width: CARD_WIDTH, height });
    top = spot.y - GAP;
    lastHeight = height;
  }
  return { ...layout, cards: placed };
}

/** How far two rectangles overlap: the lesser of the overlap across and down, 0 or less apart. */
const overlapOf = (a: Rect, b: Rect) =>
  Math.min(
    Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x),
    Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y),
  );

/** A card that joins a group goes elsewhere in it when it covers a member by this much. */
const JOIN_OVERLAP = 12;
/** A card that is no member is pushed out of a group that it covers by this much. */
const STRAY_OVERLAP = 8;

/** The nearest spot to a card's own where it keeps clear of `taken`. */
const nearestFree = (place: { x: number; y: number }, height: number, taken: Obstacles) =>
  nearestSpot({ x: place.x + CARD_WIDTH / 2, y: place.y + GAP }, height, taken);

/**
 * Moves cards by a distance. A card whose centre lands in a group (the last drawn of those the
 * move does not carry) joins it and leaves its old one; one that then covers a member by 12 px
 * goes to the nearest free place in the group, and loose cards that cover a group joined by 8 px
 * are pushed out of it.
 */
export function moveCards(
  layout: Layout,
  ids: string[],
  dx: number,
  dy: number,
  heights: Heights,
): Layout {
  const moving = new Set(ids);
  const cards = { ...layout.cards };
  for (const id of ids) {
    const place = cards[id];
    if (place) cards[id] = { ...place, x: Math.round(place.x + dx), y: Math.round(place.y + dy) };
  }
  const moved: Layout = { ...layout, cards };
  const targets = layout.groups
    .map((group) => ({ group, rect: groupRect(layout, group, heights) }))
    .filter(({ group, rect }) => rect && !group.cards.every((id) => moving.has(id)));
  let groups = layout.groups.map((group) => ({ ...group }));
  const joined = new Set<string>();
  for (const id of ids) {
    const rect = cardRect(moved, id, heights);
    if (!rect) continue;
    const centre = { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
    const target = targets.findLast(
      ({ rect: r }) =>
        centre.x >= r!.x &&
        centre.x <= r!.x + r!.width &&
        centre.y >= r!.y &&
        centre.y <= r!.y + r!.height,
    )?.group;
    const current = groups.find((group) => group.cards.includes(id));
    if (target && target.id !== current?.id) {
      groups = groups.map((group) =>
        group.id === target.id
          ? { ...group, cards: [...group.cards, id], arranged: true }
          : group.cards.includes(id)
            ? { ...group, cards: group.cards.filter((member) => member !== id), arranged: true }
            : group,
      );
      joined.add(target.id);
      settleInGroup(
        moved,
        groups.find((group) => group.id === target.id)!,
        id,
        heights,
      );
    } else if (current && !target && !current.cards.every((member) => moving.has(member))) {
      groups = groups.map((group) =>
        group.id === current.id
          ? { ...group, cards: group.cards.filter((member) => member !== id), arranged: true }
          : group,
      );
    }
  }
  const result = { ...moved, groups: groups.filter((group) => group.cards.length > 0) };
  return joined.size > 0 ? pushOutOf(result, joined, heights) : result;
}

/** Moves a card that joined `group` off the members it covers, to the nearest free place. */
function settleInGroup(layout: Layout, group: Group, id: string, heights: Heights): void {
  const rect = cardRect(layout, id, heights)!;
  const others = group.cards.flatMap((member) =>
    member === id ? [] : (cardRect(layout, member, heights) ?? []),
  );
  if (!others.some((other) => overlapOf(rect, other) >= JOIN_OVERLAP)) return;
  const place = nearestFree(rect, rect.height, new Obstacles(others));
  layout.cards[id] = { x: Math.round(place.x), y: Math.round(place.y) };
}

/** Pushes the loose cards that cover one of `groups` by 8 px out, each to the nearest free spot. */
export function pushOutOf(layout: Layout, groups: ReadonlySet<string>, heights: Heights): Layout {
  const grouped = new Set(layout.groups.flatMap((group) => group.cards));
  const areas = layout.groups.flatMap((group) =>
    groups.has(group.id) ? (groupRect(layout, group, heights) ?? []) : [],
  );
  const strays = Object.keys(layout.cards).filter((id) => {
    if (grouped.has(id)) return false;
    const rect = cardRect(layout, id, heights)!;
    return areas.some((area) => overlapOf(rect, area) >= STRAY_OVERLAP);
  });
  if (strays.length === 0) return layout;
  const taken = new Obstacles(obstacles(layout, heights, new Set(strays)));
  const cards = { ...layout.cards };
  for (const id of strays) {
    const height = heights(id);
    const place = nearestFree(cards[id]!, height, taken);
    cards[id] = { x: Math.round(place.x), y: Math.round(place.y) };
    taken.add({ ...cards[id], width: CARD_WIDTH, height });
  }
  return { ...layout, cards };
}

/** Lays `ids` out as a masonry of up to four columns from `origin`. */
export function masonry(
  ids: string[],
  origin: { x: number; y: number },
  heights: Heights,
): Record<string, { x: number; y: number }> {
  const columns = Math.min(4, Math.ceil(Math.sqrt(ids.length)));
  const bottoms = new Array<number>(columns).fill(origin.y);
  const places: Record<string, { x: number; y: number }> = {};
  for (const id of ids) {
    const column = bottoms.indexOf(Math.min(...bottoms));
    places[id] = { x: origin.x + column * COLUMN, y: bottoms[column]! };
    bottoms[column]! += heights(id) + GAP;
  }
  return places;
}

/** How far a group's name stands above its rectangle. */
export const PILL_ABOVE = 16;

/**
 * What bringing a card into view shows: the card, and for a card in the top row of its group
 * the group's name above it too.
 */
export function revealedRect(layout: Placement, id: string, heights: Heights): Rect | null {
  const rect = cardRect(layout, id, heights);
  const group = layout.groups.find((g) => g.cards.includes(id));
  const area = group && groupRect(layout, group, heights);
  if (!rect || !area || rect.y - (area.y + 36) >= GAP) return rect;
  const top = area.y - PILL_ABOVE;
  return { ...rect, y: top, height: rect.y + rect.height - top };
}

/** The bounds of every placed card and group, or null on an empty board. */
export function boardBounds(layout: Placement, heights: Heights): Rect | null {
  const rects = [
    ...Object.keys(layout.cards).map((id) => cardRect(layout, id, heights)!),
    ...layout.groups.flatMap((group) => {
      const rect = groupRect(layout, group, heights);
      return rect ? [{ ...rect, y: rect.y - PILL_ABOVE, height: rect.height + PILL_ABOVE }] : [];
    }),
  ];
  if (rects.length === 0) return null;
  const x = Math.min(...rects.map((r) => r.x));
  const y = Math.min(...rects.map((r) => r.y));
  return {
    x,
    y,
    width: Math.max(...rects.map((r) => r.x + r.width)) - x,
    height: Math.max(...rects.map((r) => r.y + r.height)) - y,
  };
}

export type Direction = "left" | "right" | "up" | "down";

const AXES: Record<Direction, { along: "x" | "y"; sign: number }> = {
  left: { along: "x", sign: -1 },
  right: { along: "x", sign: 1 },
  up: { along: "y", sign: -1 },
  down: { along: "y", sign: 1 },
};

/**
 * The point that an arrow key goes to from `origin`: of the points ahead by more than a pixel, the
 * one with the least distance along the arrow plus twice the distance across it.
 */
export function nearestPoint(
  points: Iterable<[string, { x: number; y: number }]>,
  origin: { x: number; y: number },
  direction: Direction,
): string | null {
  const { along, sign } = AXES[direction];
  const across = along === "x" ? "y" : "x";
  let best: string | null = null;
  let bestScore = Infinity;
  for (const [id, point] of points) {
    const ahead = (point[along] - origin[along]) * sign;
    if (ahead <= 1) continue;
    const score = ahead + 2 * Math.abs(point[across] - origin[across]);
    if (score < bestScore) {
      best = id;
      bestScore = score;
    }
  }
  return best;
}

/** The card that an arrow key moves the focus to, centre to centre (`nearestPoint`). */
export function nearestCard(
  layout: Placement,
  from: string,
  direction: Direction,
  heights: Heights,
  skip: ReadonlySet<string> = new Set(),
): string | null {
  const start = cardRect(layout, from, heights);
  if (!start) return null;
  const centre = (r: Rect) => ({ x: r.x + r.width / 2, y: r.y + r.height / 2 });
  const others = Object.keys(layout.cards)
    .filter((id) => id !== from && !skip.has(id))
    .map((id): [string, { x: number; y: number }] => [id, centre(cardRect(layout, id, heights)!)]);
  return nearestPoint(others, centre(start), direction);
}

/** The placed cards that overlap a rectangle, in the order of the layout. */
export function cardsInRect(layout: Placement, rect: Rect, heights: Heights): string[] {
  return Object.keys(layout.cards).filter((id) => overlaps(cardRect(layout, id, heights)!, rect));
}

/** The rectangle between two corners, in either order. */
export const spanned = (a: { x: number; y: number }, b: { x: number; y: number }): Rect => ({
  x: Math.min(a.x, b.x),
  y: Math.min(a.y, b.y),
  width: Math.abs(a.x - b.x),
  height: Math.abs(a.y - b.y),
});

const readingOrder = (a: Rect, b: Rect) => a.y - b.y || a.x - b.x;

/**
 * Pushes each rectangle, taken in reading order, down below any earlier one it overlaps, 24 under
 * it, until it overlaps none; answers how far each one moved down.
 */
function pushedDown(rects: Rect[]): number[] {
  const order = rects.map((_, index) => index).sort((a, b) => readingOrder(rects[a]!, rects[b]!));
  const settled: Rect[] = [];
  const moved = rects.map(() => 0);
  for (const index of order) {
    const rect = { ...rects[index]! };
    for (let blocker = settled.find((r) => overlaps(r, rect)); blocker;) {
      rect.y = blocker.y + blocker.height + GAP;
      blocker = settled.find((r) => overlaps(r, rect));
    }
    moved[index] = rect.y - rects[index]!.y;
    settled.push(rect);
  }
  return moved;
}

/**
 * Clears overlaps: within each group, a card that overlaps another is pushed down below it; then
 * groups and loose cards that overlap are pushed down the same way. The same layout when nothing
 * overlaps.
 */
export function tidyOverlaps(layout: Layout, heights: Heights): Layout {
  let cards = layout.cards;
  const place = (id: string, dy: number) => {
    if (dy === 0) return;
    if (cards === layout.cards) cards = { ...cards };
    cards[id] = { ...cards[id]!, y: cards[id]!.y + dy };
  };
  for (const group of layout.groups) {
    const members = group.cards.filter((id) => cards[id]);
    const moved = pushedDown(members.map((id) => cardRect(layout, id, heights)!));
    members.forEach((id, index) => place(id, moved[index]!));
  }
  const grouped = new Set(layout.groups.flatMap((group) => group.cards));
  const inGroups = { ...layout, cards };
  const units = [
    ...layout.groups.flatMap((group) => {
      const rect = groupRect(inGroups, group, heights);
      return rect ? [{ group, rect }] : [];
    }),
    ...Object.keys(cards)
      .filter((id) => !grouped.has(id))
      .map((id) => ({ card: id, rect: cardRect(inGroups, id, heights)! })),
  ];
  const moved = pushedDown(units.map((unit) => unit.rect));
  let groups = layout.groups;
  units.forEach((unit, index) => {
    const dy = moved[index]!;
    if (dy === 0) return;
    if ("card" in unit) place(unit.card!, dy);
    else {
      const members = unit.group.cards.filter((id) => cards[id]);
      members.forEach((id) => place(id, dy));
      if (members.length === 0 && unit.group.y !== undefined) {
        groups = groups.map((g) => (g === unit.group ? { ...g, y: g.y! + dy } : g));
      }
    }
  });
  return cards === layout.cards && groups === layout.groups ? layout : { ...layout, cards, groups };
}
