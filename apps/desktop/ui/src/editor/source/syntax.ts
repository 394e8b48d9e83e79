import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import type { EditorState, Text } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";

const texts = new WeakMap<Text, string>();

/** The document as one string, made once per version. */
export function documentText({ doc }: EditorState): string {
  let text = texts.get(doc);
  if (text === undefined) texts.set(doc, (text = doc.toString()));
  return text;
}

const PARSE_AHEAD = 2000;
const PARSE_WAIT_MS = 40;

/** The LaTeX nodes around `position`, innermost first. `side` is that of `Tree.resolve`. */
export function* nodesAround(
  state: EditorState,
  position: number,
  side: -1 | 0 | 1,
): Generator<SyntaxNode> {
  const upTo = Math.min(state.doc.length, position + PARSE_AHEAD);
  const tree = ensureSyntaxTree(state, upTo, PARSE_WAIT_MS) ?? syntaxTree(state);
  for (let node: SyntaxNode | null = tree.resolve(position, side); node; node = node.parent)
    yield node;
}
