import { ACTIONS, actionById, isActionId, type ActionId } from "./actions";
import { chordFromEvent, type KeyPress } from "./chords";
import reserved from "./reserved-chords.json";

/** The user's differences from the default chords. Null takes an action's chord away. */
export type Shortcuts = Readonly<Record<string, string | null>>;

export type Conflict =
  | { kind: "reserved"; label: string; chord: string }
  | { kind: "action"; id: ActionId; label: string; chord: string };

/** Chords of the editor and the system, with what they do. No action can take one. */
const RESERVED: Partial<Record<string, string>> = reserved;

export function chordOf(id: ActionId, shortcuts: Shortcuts): string | null {
  return Object.hasOwn(shortcuts, id) ? shortcuts[id] : actionById(id).chord;
}

/** The chord in effect for every action, in the table's order. */
export function bindings(shortcuts: Shortcuts): Map<ActionId, string | null> {
  return new Map(ACTIONS.map(({ id }) => [id, chordOf(id, shortcuts)]));
}

function actionsOn(chord: string | null, shortcuts: Shortcuts): ActionId[] {
  if (chord === null) return [];
  return [...bindings(shortcuts)].filter(([, bound]) => bound === chord).map(([id]) => id);
}

export function actionFor(chord: string, shortcuts: Shortcuts): ActionId | null {
  return actionsOn(chord, shortcuts).at(0) ?? null;
}

/** What a key press means: an action, a reserved chord (`action` is null), or nothing. */
export function match(
  press: KeyPress,
  shortcuts: Shortcuts,
): { chord: string; action: ActionId | null } | null {
  for (const chord of chordFromEvent(press).candidates) {
    if (RESERVED[chord]) return { chord, action: null };
    const action = actionFor(chord, shortcuts);
    if (action) return { chord, action };
  }
  return null;
}

/** What stands in the way of giving `chord` to the action `id`. */
export function conflict(id: ActionId, chord: string, shortcuts: Shortcuts): Conflict | null {
  const label = RESERVED[chord];
  if (label) return { kind: "reserved", label, chord };
  const other = actionsOn(chord, shortcuts).find((holder) => holder !== id);
  return other ? { kind: "action", id: other, label: actionById(other).label, chord } : null;
}

/** Gives `chord` to `id` and takes it from every other action. */
export function assign(id: string, chord: string | null, shortcuts: Shortcuts): Shortcuts {
  if (!isActionId(id)) return shortcuts;
  const changed = { ...shortcuts };
  for (const holder of actionsOn(chord, shortcuts)) changed[holder] = null;
  changed[id] = chord;
  const isDefault = chord === actionById(id).chord;
  return Object.fromEntries(Object.entries(changed).filter(([key]) => !isDefault || key !== id));
}

export function resetOne(id: ActionId, shortcuts: Shortcuts): Shortcuts {
  return assign(id, actionById(id).chord, shortcuts);
}
