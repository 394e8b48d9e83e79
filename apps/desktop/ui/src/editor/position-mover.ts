/**
 * Moves positions through changes as `ChangeDesc.mapPos` does, for the many positions of a long
 * text that one keystroke moves: away from a lone change, a position is moved by a comparison
 * and an addition, without walking the changes.
 */
import type { ChangeDesc } from "@codemirror/state";

/** Moves a position as `changes.mapPos(position, assoc)` would. */
export type PositionMover = (position: number, assoc?: number) => number;

/** Where `changes` changed the text before them, when they changed one stretch only. */
export interface LoneChange {
  fromA: number;
  toA: number;
  /** How much longer the text grew. */
  by: number;
}

export function loneChange(changes: ChangeDesc): LoneChange | null {
  const found: LoneChange[] = [];
  changes.iterChangedRanges((fromA, toA, fromB, toB) =>
    found.push({ fromA, toA, by: toB - fromB - (toA - fromA) }),
  );
  return found.length === 1 ? found[0] : null;
}

export function positionMover(changes: ChangeDesc): PositionMover {
  const lone = loneChange(changes);
  if (!lone) return (position, assoc = -1) => changes.mapPos(position, assoc);
  const { fromA, toA, by } = lone;
  return (position, assoc = -1) => {
    if (position < fromA) return position;
    if (position > toA) return position + by;
    return changes.mapPos(position, assoc);
  };
}
