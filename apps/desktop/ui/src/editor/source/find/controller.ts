import { foldedRanges, unfoldEffect } from "@codemirror/language";
import { EditorSelection, type EditorState, type StateEffect } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import type { Range } from "@/latex/scan/ranges";
import { isInvalidSearch, replacementsFor, type SearchSpec } from "@/latex/search";
import { documentText } from "../syntax";
import {
  findState,
  matchesOf,
  SEARCH_SELECTION,
  searchClear,
  searchReveal,
  updateFind,
} from "./state";

export interface FindStatus {
  total: number;
  /** The 1-based index of the match that is selected. */
  current: number | null;
  capped: boolean;
  invalid: boolean;
}

const SEARCH_FIELDS = ["search", "caseSensitive", "wholeWord", "regexp"] as const;

function revealEffects(state: EditorState, match: Range): StateEffect<unknown>[] {
  const effects = state.facet(searchReveal).flatMap((reveal) => reveal(state, match));
  foldedRanges(state).between(match.from, match.to, (from, to) => {
    effects.push(unfoldEffect.of({ from, to }));
  });
  return [
    ...effects,
    EditorView.scrollIntoView(EditorSelection.range(match.from, match.to), { y: "center" }),
  ];
}

/** Everything that the find panel does to its editor. */
export class FindController {
  constructor(readonly view: EditorView) {}

  spec(): SearchSpec {
    return this.view.state.field(findState).spec;
  }

  /** A changed search selects its first match from where the search began. */
  setSpec(spec: SearchSpec): void {
    const { spec: before, anchor } = this.view.state.field(findState);
    this.view.dispatch({ effects: updateFind.of({ spec: { ...spec } }) });
    if (SEARCH_FIELDS.every((field) => spec[field] === before[field])) return;
    const match = this.matchFrom(anchor);
    if (match) this.select(match);
    else this.view.dispatch({ selection: { anchor }, userEvent: SEARCH_SELECTION });
  }

  status(): FindStatus {
    const { matches, capped } = matchesOf(this.view.state);
    const current = matches.findIndex((match) => this.isSelected(match)) + 1 || null;
    return { total: matches.length, current, capped, invalid: isInvalidSearch(this.spec()) };
  }

  next(): void {
    this.select(this.matchFrom(this.view.state.selection.main.to));
  }

  previous(): void {
    const { matches } = matchesOf(this.view.state);
    const { from } = this.view.state.selection.main;
    this.select(matches.findLast((match) => match.to <= from) ?? matches.at(-1));
  }

  /** Replaces the selected match and selects what took its place; without one, selects the next. */
  replace(): void {
    const change = this.replacements().find((match) => this.isSelected(match));
    if (!change) return this.next();
    const changes = this.view.state.changes(change);
    const selection = EditorSelection.single(change.from, changes.mapPos(change.to, 1));
    this.view.dispatch({ changes, selection, userEvent: "input.replace", scrollIntoView: true });
  }

  /** Replaces every match in one undo step and answers how many there were. */
  replaceAll(): number {
    const changes = this.replacements();
    const before = this.view.state.doc;
    if (changes.length > 0) this.view.dispatch({ changes, userEvent: "input.replace.all" });
    return this.view.state.doc === before ? 0 : changes.length;
  }

  close(): void {
    this.view.dispatch({ effects: updateFind.of({ open: false }) });
    for (const clear of this.view.state.facet(searchClear)) clear(this.view);
    this.view.focus();
  }

  private replacements() {
    const { state } = this.view;
    return state.readOnly ? [] : replacementsFor(documentText(state), this.spec());
  }

  private isSelected({ from, to }: Range): boolean {
    const { main } = this.view.state.selection;
    return main.from === from && main.to === to;
  }

  private matchFrom(position: number): Range | undefined {
    const { matches } = matchesOf(this.view.state);
    return matches.find((match) => match.from >= position) ?? matches.at(0);
  }

  private select(match: Range | undefined): void {
    if (!match) return;
    this.view.dispatch({
      selection: EditorSelection.single(match.from, match.to),
      effects: revealEffects(this.view.state, match),
      userEvent: SEARCH_SELECTION,
    });
  }
}
