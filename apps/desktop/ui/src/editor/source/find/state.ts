import { Facet, StateEffect, StateField, type EditorState, type Text } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { Range } from "@/latex/scan/ranges";
import { EMPTY_SEARCH, matchesIn, type Matches, type SearchSpec } from "@/latex/search";
import { documentText } from "../syntax";

/** A mode that hides source answers the effects that show it at a match about to be selected. */
export const searchReveal =
  Facet.define<(state: EditorState, match: Range) => readonly StateEffect<unknown>[]>();

/** Runs when the find panel closes, so that a mode can hide again what it revealed. */
export const searchClear = Facet.define<(view: EditorView) => void>();

/** The user event of the selections that the search makes. */
export const SEARCH_SELECTION = "select.search";

interface FindState {
  open: boolean;
  spec: SearchSpec;
  /** Where the search began, and from where a changed search looks again. */
  anchor: number;
  /** Whether the replace row shows. */
  replacing: boolean;
  /** Raised to ask the panel for the focus, in its replace field when `focusReplace`. */
  focusRequest: number;
  focusReplace: boolean;
}

export const updateFind = StateEffect.define<Partial<FindState>>();

export const findState = StateField.define<FindState>({
  create: (state) => ({
    open: false,
    spec: EMPTY_SEARCH,
    anchor: state.selection.main.from,
    replacing: false,
    focusRequest: 0,
    focusReplace: false,
  }),
  update(value, transaction) {
    const { selection, changes, effects } = transaction;
    const movedByUser = selection && !transaction.isUserEvent(SEARCH_SELECTION);
    const anchor = movedByUser ? selection.main.from : changes.mapPos(value.anchor);
    let next = anchor === value.anchor ? value : { ...value, anchor };
    for (const effect of effects) if (effect.is(updateFind)) next = { ...next, ...effect.value };
    return next;
  },
});

const lastSearch = new WeakMap<Text, { spec: SearchSpec; found: Matches }>();

/** The matches of `spec`, searched once per document version. */
export function matchesOf(state: EditorState, spec = state.field(findState).spec): Matches {
  const last = lastSearch.get(state.doc);
  if (last?.spec === spec) return last.found;
  const found = matchesIn(documentText(state), spec);
  lastSearch.set(state.doc, { spec, found });
  return found;
}
