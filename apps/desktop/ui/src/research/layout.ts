import type { BoardView, Group, Layout, Place, Placement } from "@/bridge/research";

/** The layout of a board that has none yet. */
export function emptyLayout(): Layout {
  return { version: 1, cards: {}, groups: [], view: { mode: "canvas", x: 0, y: 0, zoom: 1 } };
}

/** The part of a layout that an undo step exchanges. A null place or key removes it. */
export interface LayoutChange {
  cards?: Record<string, Place | null>;
  groups?: Group[];
  keys?: Record<string, unknown>;
}

const OWN_KEYS = new Set(["version", "cards", "groups", "view"]);

/** Whether two values read the same as JSON, keys in the same order. */
export const sameJson = (a: unknown, b: unknown): boolean =>
  JSON.stringify(a) === JSON.stringify(b);

/** The changes that lead from `before` to `after` and back, or null when they are the same. */
export function layoutDifference(
  before: Layout,
  after: Layout,
): { undo: LayoutChange; redo: LayoutChange } | null {
  const undo: LayoutChange = {};
  const redo: LayoutChange = {};
  const ids = new Set([...Object.keys(before.cards), ...Object.keys(after.cards)]);
  for (const id of ids) {
    const old = Object.hasOwn(before.cards, id) ? before.cards[id]! : null;
    const now = Object.hasOwn(after.cards, id) ? after.cards[id]! : null;
    if (sameJson(old, now)) continue;
    (undo.cards ??= {})[id] = old;
    (redo.cards ??= {})[id] = now;
  }
  if (!sameJson(before.groups, after.groups)) {
    undo.groups = before.groups;
    redo.groups = after.groups;
  }
  const keys = new Set([...Object.keys(before), ...Object.keys(after)]);
  for (const key of keys) {
    if (OWN_KEYS.has(key) || sameJson(before[key], after[key])) continue;
    (undo.keys ??= {})[key] = before[key] ?? null;
    (redo.keys ??= {})[key] = after[key] ?? null;
  }
  return Object.keys(redo).length > 0 ? { undo, redo } : null;
}

/** `layout` with `change` made; `layout` itself stays as it was. */
export function applyLayoutChange(layout: Layout, change: LayoutChange): Layout {
  const next: Layout = { ...layout, cards: { ...layout.cards } };
  for (const [id, place] of Object.entries(change.cards ?? {})) {
    if (place) next.cards[id] = place;
    else delete next.cards[id];
  }
  if (change.groups) next.groups = change.groups;
  for (const [key, value] of Object.entries(change.keys ?? {})) {
    if (value === null || value === undefined) delete next[key];
    else next[key] = value;
  }
  return next;
}

/** Takes a card's place and memberships away, with the groups that are empty afterwards. */
export function withoutCard(layout: Layout, id: string): Layout {
  const cards = { ...layout.cards };
  delete cards[id];
  const groups = layout.groups
    .map((group) => ({ ...group, cards: group.cards.filter((member) => member !== id) }))
    .filter((group, index) => group.cards.length > 0 || !layout.groups[index]!.cards.includes(id));
  return { ...layout, cards, groups };
}

const round = (value: number, step: number) => Number((Math.round(value / step) * step).toFixed(3));

/** The camera as it is kept: places to 0.01, the zoom to 0.001. */
export function roundedCamera<View extends { x: number; y: number; zoom: number }>(
  view: View,
): View {
  return { ...view, x: round(view.x, 0.01), y: round(view.y, 0.01), zoom: round(view.zoom, 0.001) };
}

/** Whether two views differ once rounded as the core keeps them. */
export function viewChanged(before: BoardView, after: BoardView): boolean {
  const a = roundedCamera(before);
  const b = roundedCamera(after);
  if (a.mode !== b.mode || a.x !== b.x || a.y !== b.y || a.zoom !== b.zoom) return true;
  const ga = before.graph && roundedCamera(before.graph);
  const gb = after.graph && roundedCamera(after.graph);
  return !sameJson(ga, gb);
}

/**
 * The name of the group that owns each card (the first that lists it), for the cards whose group
 * has one: worked out once for the whole board rather than once for each card.
 */
export function groupNames(layout: Placement): Map<string, string> {
  const owned = new Set<string>();
  const names = new Map<string, string>();
  for (const group of layout.groups) {
    for (const id of group.cards) {
      if (owned.has(id)) continue;
      owned.add(id);
      if (group.named && group.name) names.set(id, group.name);
    }
  }
  return names;
}
