/** The visual items of the document, kept in the editor state for both rich modes. */
import { syntaxTree } from "@codemirror/language";
import { StateField, type EditorState } from "@codemirror/state";
import type { VisualItem } from "@/latex/visual/items";
import { projectData } from "../context";
import { isClaimed, spansOf } from "../inline/spans";
import { walkDocument } from "./walk-document";

export interface VisualItems {
  items: readonly VisualItem[];
  /** The ranges that other layers draw, when the items were read. */
  spans: string;
}

function spansKey(state: EditorState): string {
  return spansOf(state)
    .map(({ from, to }) => `${from}-${to},`)
    .join("");
}

function read(state: EditorState): VisualItems {
  const items = walkDocument(state, {
    spans: spansOf(state),
    claim: isClaimed,
    definitions: state.facet(projectData).definitions,
  });
  return { items, spans: spansKey(state) };
}

/**
 * Read again when the text, the parse, the project's definitions or the other layers' spans
 * change; a selection change keeps them.
 */
export const visualItems = StateField.define<VisualItems>({
  create: read,
  update(value, transaction) {
    const { state, startState } = transaction;
    const reread =
      transaction.docChanged ||
      syntaxTree(state) !== syntaxTree(startState) ||
      state.facet(projectData).definitions !== startState.facet(projectData).definitions;
    if (reread) return read(state);
    return spansKey(state) === value.spans ? value : read(state);
  },
});

export function itemsOf(state: EditorState): readonly VisualItem[] {
  return state.field(visualItems, false)?.items ?? [];
}
