import { ACTIONS, type Action } from "@/settings/actions";
import { chordLabel } from "@/settings/chords";
import fixedKeys from "@/settings/fixed-keys.json";
import { chordOf, type Shortcuts } from "@/settings/shortcuts";

const GROUPS = ["Project", "Research", "Build", "Writing", "Format", "View"];

export interface ActionGroup {
  name: string;
  actions: Action[];
}

export interface FixedRow {
  label: string;
  keys: string;
}

export interface FixedList {
  title: string;
  rows: FixedRow[];
}

function chordText(action: Action, shortcuts: Shortcuts): string {
  const chord = chordOf(action.id, shortcuts);
  return chord ? chordLabel(chord) : "";
}

const occursIn = (query: string, ...texts: string[]) =>
  texts.some((text) => text.toLowerCase().includes(query));

/** The actions by group, each listed when `query` (lower case) is empty or occurs in it. */
export function actionGroups(
  query: string,
  shortcuts: Shortcuts,
  canUpdate: boolean,
): ActionGroup[] {
  const listed = ACTIONS.filter(
    (action) =>
      (canUpdate || action.id !== "check-updates") &&
      (!query || occursIn(query, action.label, chordText(action, shortcuts))),
  );
  return GROUPS.map((name) => ({
    name,
    actions: listed.filter((action) => action.group === name),
  })).filter((group) => group.actions.length > 0);
}

/** The keys that can't be changed, in the editor and on the research canvas. */
export function fixedLists(query: string): FixedList[] {
  return fixedKeys
    .map(({ title, rows }) => ({
      title,
      rows: rows
        .map((row) => ({
          label: row.label,
          keys: row.chord ? chordLabel(row.chord) : (row.text ?? ""),
        }))
        .filter((row) => !query || occursIn(query, row.label, row.keys)),
    }))
    .filter((list) => list.rows.length > 0);
}

/** The accessible name of the button that records a chord. */
export function chordButtonName(action: Action, shortcuts: Shortcuts): string {
  const chord = chordText(action, shortcuts) || "no shortcut";
  return `${action.label}: ${chord}. Press to change.`;
}
