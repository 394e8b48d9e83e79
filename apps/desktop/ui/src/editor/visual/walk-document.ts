import { syntaxTree } from "@codemirror/language";
import type { ChangeDesc, EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import type { VisualItem } from "@/latex/visual/items";
import { walkOnFrom, type Edit } from "@/latex/visual/resumed-walk";
import { walkRecorded, walkText, type WalkOptions, type WalkRecord } from "@/latex/visual/walk";
import { fileSetup } from "../context";
import { documentText } from "../source/syntax";

export interface DocumentWalkOptions extends Omit<WalkOptions, "tree" | "claim"> {
  /** Whether another extension draws this display formula or formula environment. */
  claim?: (state: EditorState, node: SyntaxNode) => boolean;
}

function walkOptions(
  state: EditorState,
  { claim, ...options }: DocumentWalkOptions,
): WalkOptions & { tree: ReturnType<typeof syntaxTree> } {
  return {
    path: state.facet(fileSetup).path,
    ...options,
    tree: syntaxTree(state),
    claim: claim && ((node) => claim(state, node)),
  };
}

/** The visual items of an editor's document, as far as it is parsed. */
export function walkDocument(state: EditorState, options: DocumentWalkOptions = {}): VisualItem[] {
  return walkText(documentText(state), walkOptions(state, options));
}

/** The walk of an editor's document, as far as it is parsed, kept for the next walk to take up. */
export function walkDocumentRecorded(
  state: EditorState,
  options: DocumentWalkOptions = {},
): WalkRecord {
  return walkRecorded(documentText(state), walkOptions(state, options));
}

/**
 * The walk of an editor's document that takes up `record`, the walk of the text that `changes`
 * made this one from; null when only a whole walk can tell.
 */
export function walkDocumentOn(
  record: WalkRecord,
  changes: ChangeDesc | null,
  state: EditorState,
  options: DocumentWalkOptions = {},
): WalkRecord | null {
  const edits: Edit[] = [];
  changes?.iterChangedRanges((fromA, toA, fromB, toB) => edits.push({ fromA, toA, fromB, toB }));
  return walkDocumentAfter(record, edits, state, options);
}

/** `walkDocumentOn` for the edits that made this document from the walked text. */
export function walkDocumentAfter(
  record: WalkRecord,
  edits: readonly Edit[],
  state: EditorState,
  options: DocumentWalkOptions = {},
): WalkRecord | null {
  return walkOnFrom(record, documentText(state), edits, walkOptions(state, options));
}
