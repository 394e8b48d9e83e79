/** The visual items of the document, kept in the editor state for both rich modes. */
import { syntaxTree, syntaxTreeAvailable } from "@codemirror/language";
import { StateEffect, StateField, type EditorState, type Transaction } from "@codemirror/state";
import type { Range } from "@/latex/scan/ranges";
import type { VisualItem } from "@/latex/visual/items";
import { projectData } from "../context";
import { isClaimed, spansOf } from "../inline/spans";
import { ItemList } from "./item-mapping";
import { walkDocument } from "./walk-document";

export interface VisualItems {
  readonly items: readonly VisualItem[];
  /** The same items, read on demand. */
  list: ItemList;
  /** The ranges that other layers draw, when the items were read. */
  spans: readonly Range[];
  /** Whether the syntax tree covered the whole text. */
  complete: boolean;
  /** Whether the items were moved through changes since the last walk. */
  mapped: boolean;
}

/** Walks the document again, once the typing has paused. */
export const rereadItems = StateEffect.define<null>();

function itemsIn(
  list: ItemList,
  spans: readonly Range[],
  complete: boolean,
  mapped: boolean,
): VisualItems {
  return {
    get items() {
      return list.all;
    },
    list,
    spans,
    complete,
    mapped,
  };
}

function read(state: EditorState): VisualItems {
  const spans = spansOf(state);
  const items = walkDocument(state, {
    spans,
    claim: isClaimed,
    definitions: state.facet(projectData).definitions,
  });
  return itemsIn(ItemList.of(items), spans, syntaxTreeAvailable(state), false);
}

function sameSpans(a: readonly Range[], b: readonly Range[]): boolean {
  return (
    a.length === b.length && a.every((span, at) => span.from === b[at].from && span.to === b[at].to)
  );
}

function mapped(value: VisualItems, transaction: Transaction): VisualItems | null {
  const inserted: { fromA: number; toA: number; text: string }[] = [];
  transaction.changes.iterChanges((fromA, toA, _fromB, _toB, text) =>
    inserted.push({ fromA, toA, text: text.toString() }),
  );
  const list = value.list.movedBy(transaction.changes, inserted, transaction.startState.doc);
  if (!list) return null;
  const spans = value.spans.map(({ from, to }) => ({
    from: transaction.changes.mapPos(from, 1),
    to: transaction.changes.mapPos(to, -1),
  }));
  if (!sameSpans(spans, spansOf(transaction.state))) return null;
  return itemsIn(list, spans, value.complete, true);
}

/**
 * Read again when the parse completes, the project's definitions or the other layers' spans
 * change, and when a change may have touched markup; a selection change keeps them.
 */
export const visualItems = StateField.define<VisualItems>({
  create: read,
  update(value, transaction) {
    const { state, startState } = transaction;
    if (transaction.effects.some((effect) => effect.is(rereadItems))) return read(state);
    if (state.facet(projectData).definitions !== startState.facet(projectData).definitions)
      return read(state);
    if (transaction.docChanged) return mapped(value, transaction) ?? read(state);
    if (!value.complete && syntaxTree(state) !== syntaxTree(startState)) return read(state);
    return sameSpans(value.spans, spansOf(state)) ? value : read(state);
  },
});

export function itemsOf(state: EditorState): readonly VisualItem[] {
  return state.field(visualItems, false)?.items ?? [];
}

/** The items that reach into `from`..`to`, ends included: all that a view needs of a long text. */
export function itemsWithin(state: EditorState, from: number, to: number): readonly VisualItem[] {
  return state.field(visualItems, false)?.list.within(from, to) ?? [];
}
