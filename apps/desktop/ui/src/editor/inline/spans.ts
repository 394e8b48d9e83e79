/** How the layers that draw a document keep out of each other's way. */
import { Facet, type EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { mergeRanges, type Range } from "@/latex/scan/ranges";

/** The stretches that an extension replaces or hides itself. Inline drawing leaves them alone. */
export const drawnSpans = Facet.define<(state: EditorState) => readonly Range[]>();

/** The environments and display formulas that belong to an extension, also while shown as source. */
export const claimedNodes = Facet.define<(state: EditorState, node: SyntaxNode) => boolean>();

/** Sorted and disjoint. */
export function spansOf(state: EditorState): Range[] {
  return mergeRanges(state.facet(drawnSpans).flatMap((spans) => spans(state)));
}

export function isClaimed(state: EditorState, node: SyntaxNode): boolean {
  return state.facet(claimedNodes).some((claims) => claims(state, node));
}
