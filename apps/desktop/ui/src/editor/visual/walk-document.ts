import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import type { VisualItem } from "@/latex/visual/items";
import { walkText, type WalkOptions } from "@/latex/visual/walk";
import { fileSetup } from "../context";
import { documentText } from "../source/syntax";

export interface DocumentWalkOptions extends Omit<WalkOptions, "tree" | "claim"> {
  /** Whether another extension draws this display formula or formula environment. */
  claim?: (state: EditorState, node: SyntaxNode) => boolean;
}

/** The visual items of an editor's document, as far as it is parsed. */
export function walkDocument(
  state: EditorState,
  { claim, ...options }: DocumentWalkOptions = {},
): VisualItem[] {
  return walkText(documentText(state), {
    path: state.facet(fileSetup).path,
    ...options,
    tree: syntaxTree(state),
    claim: claim && ((node) => claim(state, node)),
  });
}
