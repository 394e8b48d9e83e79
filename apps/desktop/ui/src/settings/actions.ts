import table from "./actions.json";

/** Everything the user can do from a chord, the menu or the palette has one of these names. */
export type ActionId = keyof typeof table;

export interface Action {
  id: ActionId;
  label: string;
  group: string;
  /** The default chord. */
  chord: string | null;
  /** More words by which the palette finds it. */
  keywords?: string;
}

export function isActionId(id: string): id is ActionId {
  return Object.hasOwn(table, id);
}

export function actionById(id: ActionId): Action {
  return { id, ...table[id] };
}

/** In the table's order, which decides between two actions with the same chord. */
export const ACTIONS: readonly Action[] = Object.keys(table).filter(isActionId).map(actionById);
