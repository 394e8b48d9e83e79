// The `\bibitem`s of a reference list that is written in the document.

import type { Block, BlockItem } from "../blocks/block";
import type { EditResult } from "../edit-result";
import type { Change } from "../scan/changes";
import { indentAt } from "./lines";

/** Adds an empty item with a free key, and puts the cursor behind it. */
export function addReferenceItem(text: string, block: Block): EditResult & { cursor: number } {
  const keys = new Set(block.items.map((item) => item.key?.text));
  let number = block.items.length + 1;
  while (keys.has(`ref${number}`)) number++;
  const item = `${indentAt(text, block.from)}\\bibitem{ref${number}} `;
  const empty = text.slice(block.bodyFrom, block.bodyTo).trim() === "";
  const from = empty ? block.bodyFrom : block.bodyTo;
  const insert = empty ? item : `\n${item}`;
  return { changes: [{ from, to: block.bodyTo, insert }], cursor: from + insert.length };
}

/** An empty key changes nothing. */
export function setReferenceKey({ key }: BlockItem, typed: string): Change[] {
  const insert = typed.replace(/[\s,{}%\\]/g, "");
  return key && insert && insert !== key.text ? [{ from: key.from, to: key.to, insert }] : [];
}
