import { syntaxTree } from "@codemirror/language";
import type { ChangeDesc, EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import type { VisualItem } from "@/latex/visual/items";
import { walkOnFrom, type EarlierWalk, type Edit } from "@/latex/visual/resumed-walk";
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

/** A walk of the text that `since` made this one from, or of this one when null. */
export interface WalkSince {
  record: WalkRecord;
  since: ChangeDesc | null;
}

function editsOf(changes: ChangeDesc | null): Edit[] {
  const edits: Edit[] = [];
  changes?.iterChangedRanges((fromA, toA, fromB, toB) => edits.push({ fromA, toA, fromB, toB }));
  return edits;
}

/**
 * The walk of an editor's document that takes up `record`, the walk of the text that `changes`
 * made this one from, and past the edits also `older`'s; null when only a whole walk can tell.
 */
export function walkDocumentOn(
  record: WalkRecord,
  changes: ChangeDesc | null,
  state: EditorState,
  options: DocumentWalkOptions = {},
  older: WalkSince | null = null,
): WalkRecord | null {
  const earlier = older && { record: older.record, edits: editsOf(older.since) };
  return walkDocumentAfter(record, editsOf(changes), state, options, earlier);
}

/** `walkDocumentOn` for the edits that made this document from the walked text. */
export function walkDocumentAfter(
  record: WalkRecord,
  edits: readonly Edit[],
  state: EditorState,
  options: DocumentWalkOptions = {},
  earlier: EarlierWalk | null = null,
): WalkRecord | null {
  return walkOnFrom(record, documentText(state), edits, walkOptions(state, options), earlier);
}
