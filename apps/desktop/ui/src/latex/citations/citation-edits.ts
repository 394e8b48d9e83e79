// The edits that the citation and reference popover makes: a new citation or reference in place
// of the "@" that started it, and new keys or a new note for one that stands in the text.

import type { Change } from "../scan/changes";
import { stripComments } from "../scan/comments";
import type { Range } from "../scan/ranges";

/** The commands among which a new citation takes the one the text uses most. */
const USUAL_COMMANDS = ["cite", "citep", "citet", "parencite", "autocite", "textcite", "footcite"];

/** A citation or reference as it stands in the text. */
export interface WrittenCitation extends Range {
  /** The key list inside its braces. */
  contentFrom: number;
  contentTo: number;
  keys: readonly string[];
  /** The contents of its optional arguments. */
  notes: readonly Range[];
}

/** A key as typed: braces, commas and blanks can't be part of one. */
export function typedKey(text: string): string {
  return text.replace(/[{},\s]/g, "");
}

/** The citation command met most often in `text`, the first met on equal counts; "cite" without any. */
export function usualCitationCommand(text: string): string {
  const counts = new Map<string, number>();
  for (const [, name] of stripComments(text).matchAll(/\\([a-zA-Z]+)(?![a-zA-Z])/g))
    if (USUAL_COMMANDS.includes(name)) counts.set(name, (counts.get(name) ?? 0) + 1);
  let best = "cite";
  let most = 0;
  for (const [name, count] of counts)
    if (count > most) {
      best = name;
      most = count;
    }
  return best;
}

/** Replaces the "@" at `at` by a citation of `keys`, or a reference to the first of them. */
export function insertCitation(
  text: string,
  at: number,
  kind: "cite" | "ref",
  keys: readonly string[],
  note: string,
): Change[] {
  if (keys.length === 0) return [];
  const insert =
    kind === "ref"
      ? `\\ref{${keys[0]}}`
      : `\\${usualCitationCommand(text)}${note.trim() ? `[${note.trim()}]` : ""}{${keys.join(",")}}`;
  return [{ from: at, to: at + 1, insert }];
}

/**
 * Gives a written citation new keys and a new last note. No keys remove it; an emptied note
 * goes with its brackets when it was the only one. `notes` is false for a command that takes
 * none, such as a user's macro without an optional argument: its note then stays as it is.
 */
export function editCitation(
  text: string,
  cited: WrittenCitation,
  keys: readonly string[],
  note: string,
  notes = true,
): Change[] {
  if (keys.length === 0) return [{ from: cited.from, to: cited.to }];
  const changes: Change[] = [];
  const list = keys.join(",");
  if (keys.join(",") !== cited.keys.join(","))
    changes.push({ from: cited.contentFrom, to: cited.contentTo, insert: list });
  if (!notes) return changes;
  const typed = note.trim();
  const last = cited.notes.at(-1);
  if (last) {
    const written = text.slice(last.from, last.to);
    if (written.trim() === typed) return changes;
    if (typed || cited.notes.length > 1)
      changes.push({ from: last.from, to: last.to, insert: typed });
    else changes.push({ from: last.from - 1, to: last.to + 1 });
  } else if (typed) {
    const name = /^\\[a-zA-Z@]+\*?/.exec(text.slice(cited.from, cited.contentFrom));
    changes.push({ from: cited.from + (name?.[0].length ?? 0), insert: `[${typed}]` });
  }
  return changes;
}
