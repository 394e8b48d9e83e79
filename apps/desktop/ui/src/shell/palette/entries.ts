import { actionById, isActionId, type ActionId } from "@/settings/actions";
import { keysOf } from "@/settings/store.svelte";
import type { ActionRegistry } from "../actions/registry";
import listed from "./palette-actions.json";
import type { PaletteEntry } from "./ranking";

/** Entries that aren't actions: one per file, branch or heading. */
export interface PaletteSource<Project> {
  /** Before all actions, after one of them, or after all. */
  place: "first" | { after: ActionId } | "last";
  entries(project: Project): PaletteEntry[];
}

type Actions = Pick<ActionRegistry<never>, "find" | "isEnabled" | "run">;

function actionEntry(actions: Actions, id: ActionId, listedLabel?: string): PaletteEntry[] {
  if (!actions.isEnabled(id)) return [];
  const own = actions.find(id)?.palette?.();
  if (own === null) return [];
  const action = actionById(id);
  const label = own?.label ?? listedLabel ?? action.label;
  const keywords = [action.keywords, label !== action.label && action.label].filter(Boolean);
  return [
    {
      id,
      group: "Run",
      label,
      detail: own?.detail,
      keys: keysOf(id),
      keywords: keywords.join(" "),
      run: () => actions.run(id),
    },
  ];
}

/** Everything the palette can find, in the order that decides between equal matches. */
export function paletteEntries<Project>(
  actions: Actions,
  sources: readonly PaletteSource<Project>[],
  project: Project,
): PaletteEntry[] {
  const entriesAt = (place: string) =>
    sources
      .filter(
        (source) =>
          place === (typeof source.place === "string" ? source.place : source.place.after),
      )
      .flatMap((source) => source.entries(project));
  return [
    ...entriesAt("first"),
    ...listed.flatMap(({ id, label }) =>
      isActionId(id) ? [...actionEntry(actions, id, label), ...entriesAt(id)] : [],
    ),
    ...entriesAt("last"),
  ];
}
