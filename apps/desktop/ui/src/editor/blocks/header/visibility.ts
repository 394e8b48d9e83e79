/** Whether the main file starts with its page header or with the preamble behind it. */
import { StateEffect, StateField, type EditorState, type Transaction } from "@codemirror/state";
import { findBeginDocument } from "@/latex/scan/document";
import { lineStart } from "@/latex/scan/lines";
import { isMainFile } from "../../preamble-needs";
import { documentText } from "../../source/syntax";

/** The user asked for the preamble, or a search found something in it. */
export type PreambleReason = "chosen" | "revealed";

/** Null brings the header back. */
export const showPreamble = StateEffect.define<PreambleReason | null>();

/** How far a search's reveal reaches: past the preamble when the header hid lines below it. */
export const revealThrough = StateEffect.define<number>();

export interface PreambleState {
  /** The start of the line of `\begin{document}`; 0 when there is no preamble. */
  end: number;
  shown: PreambleReason | null;
  /** The end of the lines that a search revealed below the preamble; 0 when none. */
  through: number;
  /** The preamble holds a merge's conflict markers, which the header would hide. */
  conflicted: boolean;
}

const BEGIN_LENGTH = "\\begin{document}".length;
const CONFLICT_MARKER = /^(?:<{7}|\|{7}|>{7})(?: |$)|^={7}$/m;

function findEnd(state: EditorState): { end: number; conflicted: boolean } {
  const text = documentText(state);
  const begin = text.includes("\\begin{document}") && findBeginDocument(text);
  const end = begin ? lineStart(text, begin.from) : 0;
  return { end, conflicted: CONFLICT_MARKER.test(text.slice(0, end)) };
}

function nextReason(shown: PreambleReason | null, end: number, transaction: Transaction) {
  const asked = transaction.effects.findLast((effect) => effect.is(showPreamble));
  if (asked) return asked.value;
  const left = transaction.selection && transaction.selection.main.from >= end;
  return shown === "revealed" && left ? null : shown;
}

/** A feature of every mode, so that the choice lasts through a switch. */
export const preambleState = StateField.define<PreambleState>({
  create: (state) => ({ ...findEnd(state), shown: null, through: 0 }),
  update(value, transaction) {
    const { changes, docChanged, state } = transaction;
    // Only the main file shows a header, so another file need not be read again as it is typed in.
    const touched =
      (value.end === 0 && isMainFile(state)) || changes.touchesRange(0, value.end + BEGIN_LENGTH);
    const { end, conflicted } = docChanged && touched ? findEnd(state) : value;
    const reach = transaction.effects.findLast((effect) => effect.is(revealThrough));
    let through = reach ? reach.value : docChanged ? changes.mapPos(value.through) : value.through;
    const shown = nextReason(value.shown, Math.max(end, through + 1), transaction);
    if (shown !== "revealed") through = 0;
    const same =
      end === value.end &&
      shown === value.shown &&
      conflicted === value.conflicted &&
      through === value.through;
    return same ? value : { end, shown, conflicted, through };
  },
});

export function hasPreamble(state: EditorState): boolean {
  return isMainFile(state) && state.field(preambleState).end > 0;
}

export function showsHeader(state: EditorState): boolean {
  const { shown, conflicted } = state.field(preambleState);
  return hasPreamble(state) && shown === null && !conflicted;
}
