import type { EditorState } from "@codemirror/state";
import type { SyntaxNodeRef } from "@lezer/common";
import { startsLine } from "../scan/lines";
import { readBlocks } from "./read-blocks";

const MATH_OPENING = /^(?:\\\[|\$\$|\\begin\{(?:equation|align|gather|multline)\*?\})/;
const LONGEST_OPENING = "\\begin{multline*}".length;

/** Whether the syntax node is drawn as a math block, and so is to be left alone by other layers. */
export function isMathBlock({ doc }: EditorState, node: SyntaxNodeRef): boolean {
  if (node.name !== "DisplayMath" && node.name !== "Environment") return false;
  if (!MATH_OPENING.test(doc.sliceString(node.from, node.from + LONGEST_OPENING))) return false;
  const first = doc.lineAt(node.from);
  if (!startsLine(first.text, node.from - first.from)) return false;
  const lines = doc.sliceString(first.from, doc.lineAt(node.to).to);
  const block = readBlocks(lines).at(0);
  return block?.family === "math" && block.from === 0 && block.to === lines.length;
}
