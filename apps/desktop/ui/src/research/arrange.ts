import type { CardEntry, Layout } from "@/bridge/research";
import {
  CARD_WIDTH,
  COLUMN,
  GAP,
  cardRect,
  groupRect,
  masonry,
  pushOutOf,
  type Heights,
  type Rect,
} from "./geometry";
import { groupId } from "./topics/tidy";

/** How the sort menu orders cards: as they lie, or by a field. */
export type Arrangement = "align" | "created" | "title" | "kind";

const KIND_ORDER = ["link", "pdf", "file", "image", "quote", "note"];
const titles = new Intl.Collator("en", { numeric: true, sensitivity: "base" });

/** Reading order of cards: top to bottom, then left to right. */
export function byPlace(places: Layout["cards"], ids: string[]): string[] {
  const at = (id: string) => places[id] ?? { x: 0, y: 0 };
  return [...ids].sort((a, b) => at(a).y - at(b).y || at(a).x - at(b).x);
}

/** `ids` in the order that `arrangement` asks for. */
export function orderCards(
  layout: Layout,
  ids: string[],
  arrangement: Arrangement,
  card: (id: string) => CardEntry | undefined,
  title: (card: CardEntry) => string,
): string[] {
  const placed = byPlace(layout.cards, ids);
  if (arrangement === "align") return placed;
  const key = (id: string) => card(id);
  return placed.sort((a, b) => {
    const x = key(a);
    const y = key(b);
    if (!x || !y) return 0;
    if (arrangement === "created")
      return x.created < y.created ? 1 : x.created > y.created ? -1 : 0;
    if (arrangement === "title") return titles.compare(title(x), title(y));
    return KIND_ORDER.indexOf(x.kind) - KIND_ORDER.indexOf(y.kind);
  });
}

/** Places for `ids` in a grid of `columns` from `origin`; rows as high as their tallest card. */
function grid(
  ids: string[],
  columns: number,
  origin: { x: number; y: number },
  heights: Heights,
): { places: Record<string, { x: number; y: number }>; height: number } {
  const places: Record<string, { x: number; y: number }> = {};
  let y = origin.y;
  for (let start = 0; start < ids.length; start += columns) {
    const row = ids.slice(start, start + columns);
    row.forEach((id, column) => (places[id] = { x: origin.x + column * COLUMN, y }));
    y += Math.max(...row.map(heights)) + GAP;
  }
  return { places, height: Math.max(0, y - origin.y - GAP) };
}

const gridColumns = (width: number, count: number) =>
  Math.max(1, Math.min(count, Math.round((width + GAP) / COLUMN)));

/**
 * Packs the groups in reading order into rows, each group's cards in a grid, and the loose cards
 * below them. `only` arranges one group in place instead.
 */
export function arrangeBoard(
  layout: Layout,
  heights: Heights,
  order: (ids: string[]) => string[],
  only?: string,
): Layout {
  const cards = { ...layout.cards };
  if (only !== undefined) {
    const group = layout.groups.find((g) => g.id === only);
    const rect = group && groupRect(layout, group, heights);
    if (!group || !rect) return layout;
    const ids = order(group.cards.filter((id) => cards[id]));
    const columns = gridColumns(rect.width - 40, ids.length);
    Object.assign(cards, grid(ids, columns, { x: rect.x + 20, y: rect.y + 36 }, heights).places);
    return settle(layout, cards);
  }
  const grouped = layout.groups
    .map((group) => ({ group, rect: groupRect(layout, group, heights) }))
    .filter((entry): entry is { group: (typeof layout.groups)[number]; rect: Rect } =>
      Boolean(entry.rect && entry.group.cards.some((id) => cards[id])),
    );
  const inGroup = new Set(grouped.flatMap(({ group }) => group.cards));
  const loose = Object.keys(cards).filter((id) => !inGroup.has(id));
  const area =
    grouped.reduce((sum, { rect }) => sum + rect.width * rect.height, 0) +
    loose.reduce((sum, id) => sum + CARD_WIDTH * heights(id), 0);
  const widest = Math.max(0, ...grouped.map(({ rect }) => rect.width));
  const limit = Math.max(CARD_WIDTH, widest, Math.sqrt(2.5 * area));
  const all = [
    ...grouped.map(({ rect }) => rect),
    ...loose.flatMap((id) => cardRect(layout, id, heights) ?? []),
  ];
  const origin = {
    x: Math.min(...all.map((r) => r.x)),
    y: Math.min(...all.map((r) => r.y)),
  };
  let x = origin.x;
  let y = origin.y;
  let rowHeight = 0;
  for (const { group, rect } of readingOrder(grouped)) {
    const ids = order(group.cards.filter((id) => cards[id]));
    const columns = gridColumns(rect.width - 40, ids.length);
    const width = columns * COLUMN - GAP + 40;
    if (x > origin.x && x - origin.x + width > limit) {
      x = origin.x;
      y += rowHeight + 48;
      rowHeight = 0;
    }
    const { places, height } = grid(ids, columns, { x: x + 20, y: y + 36 }, heights);
    Object.assign(cards, places);
    x += width + 48;
    rowHeight = Math.max(rowHeight, height + 56);
  }
  if (loose.length > 0) {
    const top = grouped.length > 0 ? y + rowHeight + 48 : y;
    const columns = Math.max(1, Math.min(loose.length, Math.floor((limit + GAP) / COLUMN)));
    Object.assign(cards, grid(order(loose), columns, { x: origin.x, y: top }, heights).places);
  }
  return settle(layout, cards);
}

/** Groups ordered by rows: one row while a group's top lies above the previous row's middle. */
function readingOrder<Entry extends { rect: Rect }>(entries: Entry[]): Entry[] {
  const byTop = [...entries].sort((a, b) => a.rect.y - b.rect.y || a.rect.x - b.rect.x);
  const rows: Entry[][] = [];
  for (const entry of byTop) {
    const row = rows.at(-1);
    const middle = row && Math.max(...row.map((e) => e.rect.y + e.rect.height / 2));
    if (row && middle !== undefined && entry.rect.y < middle) row.push(entry);
    else rows.push([entry]);
  }
  return rows.flatMap((row) => row.sort((a, b) => a.rect.x - b.rect.x));
}

function settle(layout: Layout, cards: Layout["cards"]): Layout {
  const same = Object.keys(cards).every(
    (id) => cards[id]!.x === layout.cards[id]?.x && cards[id]!.y === layout.cards[id]?.y,
  );
  return same ? layout : { ...layout, cards };
}

/** The cards as a new arranged group, laid out from their top left; they leave their old groups. */
export function groupCards(layout: Layout, ids: string[], heights: Heights): Layout {
  const placed = byPlace(layout.cards, ids).filter((id) => layout.cards[id]);
  if (placed.length === 0) return layout;
  const rects = placed.map((id) => cardRect(layout, id, heights)!);
  const origin = { x: Math.min(...rects.map((r) => r.x)), y: Math.min(...rects.map((r) => r.y)) };
  const chosen = new Set(placed);
  const groups = layout.groups
    .map((group) => ({ ...group, cards: group.cards.filter((id) => !chosen.has(id)) }))
    .filter((group) => group.cards.length > 0);
  const group = { id: groupId(), name: "", cards: placed, named: false, arranged: true };
  const grouped = {
    ...layout,
    cards: { ...layout.cards, ...masonry(placed, origin, heights) },
    groups: [...groups, group],
  };
  return pushOutOf(grouped, new Set([group.id]), heights);
}

/** The groups that hold any of `ids`, removed; the cards stay where they are. */
export function ungroupCards(layout: Layout, ids: string[]): { layout: Layout; removed: number } {
  const chosen = new Set(ids);
  const kept = layout.groups.filter((group) => !group.cards.some((id) => chosen.has(id)));
  return { layout: { ...layout, groups: kept }, removed: layout.groups.length - kept.length };
}
