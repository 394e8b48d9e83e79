// What Enter, Tab, Shift-Tab and Backspace do in the items of a list drawn as a block. Every
// result is one replacement, and leaves each `\item` inside a list and each list inside an item.

import type { Block } from "../blocks/block";
import { skipBlanksBack } from "../scan/characters";
import { lineEnd, lineStart } from "../scan/lines";
import { indentAt, INDENT_STEP } from "./lines";

export interface ListEdit {
  from: number;
  to: number;
  insert: string;
  /** Where the cursor goes, in the text after the edit. */
  cursor: number;
}

const LISTS = new Set(["itemize", "enumerate", "description"]);

interface ItemAt {
  list: Block;
  index: number;
  /** Where the item's lines start and where the next one's do. */
  from: number;
  to: number;
}

function isList(block: Block): boolean {
  return block.family === "list" && LISTS.has(block.base) && block.items.length > 0;
}

/** Where the line holding `\end{…}` of the list starts. */
function footLine(text: string, list: Block): number {
  return lineStart(text, list.endFrom);
}

function extentOf(text: string, list: Block, index: number): { from: number; to: number } {
  const next = list.items.at(index + 1);
  return { from: list.items[index].line, to: next ? next.line : footLine(text, list) };
}

/** The item of the innermost list whose lines hold `position`. */
export function itemAt(text: string, blocks: readonly Block[], position: number): ItemAt | null {
  let found: ItemAt | null = null;
  for (const list of blocks) {
    if (!isList(list) || position < list.items[0].line || position >= footLine(text, list))
      continue;
    list.items.forEach((_, index) => {
      const extent = extentOf(text, list, index);
      if (position >= extent.from && position < extent.to) found = { list, index, ...extent };
    });
  }
  return found;
}

function contentOf(text: string, { list, index, to }: ItemAt): string {
  return text.slice(list.items[index].content, to);
}

function isEmpty(text: string, item: ItemAt): boolean {
  return contentOf(text, item).trim() === "";
}

function hasChildren(blocks: readonly Block[], { from, to }: ItemAt): boolean {
  return blocks.some((block) => isList(block) && block.from >= from && block.from < to);
}

/** How far into the item's first line of text the cursor stands; 0 before it or below it. */
function intoText(text: string, { list, index }: ItemAt, position: number): number {
  const { content } = list.items[index];
  return position >= content && position <= lineEnd(text, content) ? position - content : 0;
}

/** The lines with `from` at their start in place of `to`. */
function reindent(lines: string, from: string, to: string): string {
  return lines.replace(/^[ \t]*/gm, (blanks) =>
    blanks.startsWith(from) ? to + blanks.slice(from.length) : blanks,
  );
}

/** How much deeper than `\begin` the list's items stand. */
function stepOf(text: string, list: Block): string {
  const outer = indentAt(text, list.from);
  const inner = indentAt(text, list.items[0].line);
  return inner.length > outer.length ? inner.slice(outer.length) : INDENT_STEP;
}

/** The length of `\item` and what follows it up to the item's text. */
function markerLength(text: string, list: Block, index: number): number {
  const item = list.items[index];
  return item.content - item.line - indentAt(text, item.line).length;
}

/** Moves a nested item out to the level of the list around its list. */
export function outdentItem(
  text: string,
  blocks: readonly Block[],
  position: number,
): ListEdit | null {
  const item = itemAt(text, blocks, position);
  if (!item || item.list.listLevel < 2) return null;
  const { list, index } = item;
  const start = lineStart(text, list.from);
  const open = text.slice(start, list.items[0].line);
  const close = text.slice(footLine(text, list), list.to);
  const before = text.slice(list.items[0].line, item.from);
  const after = text.slice(item.to, footLine(text, list));
  const own = indentAt(text, item.from);
  const target = indentAt(text, list.from);
  const moved = reindent(text.slice(item.from, item.to), own, target);
  const head = before ? `${open}${before}${close}\n` : "";
  const tail = after ? `${open}${after}${close}` : "";
  const insert = `${head}${tail ? moved : moved.replace(/\n$/, "")}${tail}`;
  const cursor = start + head.length + target.length + markerLength(text, list, index);
  return { from: start, to: list.to, insert, cursor: cursor + intoText(text, item, position) };
}

/** Makes an item, not the first, a nested item of the one before it. */
export function indentItem(
  text: string,
  blocks: readonly Block[],
  position: number,
): ListEdit | null {
  const item = itemAt(text, blocks, position);
  if (!item || item.index === 0) return null;
  const { list, index } = item;
  const own = indentAt(text, item.from);
  const lines = text.slice(item.from, item.to);
  const previous = extentOf(text, list, index - 1);
  const nested = blocks.find(
    (block) =>
      isList(block) && block.base === list.base && block.to === skipBlanksBack(text, item.from - 1),
  );
  if (nested && nested.from >= previous.from) {
    const inner = indentAt(text, nested.items[0].line);
    const foot = footLine(text, nested);
    const moved = reindent(lines, own, inner);
    const insert = `${moved}${text.slice(foot, nested.to)}\n`;
    const cursor = foot + inner.length + markerLength(text, list, index);
    return { from: foot, to: item.to, insert, cursor: cursor + intoText(text, item, position) };
  }
  const step = stepOf(text, list);
  const name = list.name;
  const insert = `${own}\\begin{${name}}\n${reindent(lines, own, own + step)}${own}\\end{${name}}\n`;
  const cursor = item.from + own.length + `\\begin{${name}}\n`.length + own.length + step.length;
  const marker = markerLength(text, list, index);
  return {
    from: item.from,
    to: item.to,
    insert,
    cursor: cursor + marker + intoText(text, item, position),
  };
}

/** The list's lines replaced by `insert`, the cursor at its end. */
function replaceList(text: string, list: Block, insert: string): ListEdit {
  const from = lineStart(text, list.from);
  return { from, to: list.to, insert, cursor: from + insert.length };
}

/** Enter in an item, at or after its text: a new item, or out of the list from an empty one. */
export function enterInItem(
  text: string,
  blocks: readonly Block[],
  position: number,
): ListEdit | null {
  const item = itemAt(text, blocks, position);
  if (!item || position < item.list.items[item.index].content) return null;
  const { list } = item;
  if (!isEmpty(text, item)) {
    const from = skipBlanksBack(text, position);
    const insert = `\n${indentAt(text, item.from)}\\item `;
    return { from, to: position, insert, cursor: from + insert.length };
  }
  if (hasChildren(blocks, item)) return null;
  if (list.listLevel > 1) return outdentItem(text, blocks, position);
  if (list.items.length === 1) return replaceList(text, list, indentAt(text, list.from));
  // The empty item goes, and the cursor stands on a new line after the list.
  const indent = indentAt(text, list.from);
  const insert = `${text.slice(item.to, list.to)}\n${indent}`;
  return { from: item.from, to: list.to, insert, cursor: item.from + insert.length };
}

/** Backspace at the start of an item's text. */
export function backspaceInItem(
  text: string,
  blocks: readonly Block[],
  position: number,
): ListEdit | null {
  const item = itemAt(text, blocks, position);
  if (!item || position !== item.list.items[item.index].content) return null;
  const { list, index } = item;
  const empty = isEmpty(text, item);
  const own = indentAt(text, item.from);
  if (index > 0) {
    if (empty) {
      const end = item.from - 1;
      return { from: end, to: item.to - 1, insert: "", cursor: end };
    }
    const marker = item.from + own.length;
    return { from: marker, to: position, insert: "", cursor: marker };
  }
  if (list.listLevel > 1) return outdentItem(text, blocks, position);
  const indent = indentAt(text, list.from);
  if (list.items.length === 1) {
    if (empty) return replaceList(text, list, indent);
    const line = `${indent}${contentOf(text, item).trim()}`;
    return { ...replaceList(text, list, line), cursor: lineStart(text, list.from) + indent.length };
  }
  if (empty) {
    const next = list.items[1];
    return {
      from: item.from,
      to: item.to,
      insert: "",
      cursor: next.content - (item.to - item.from),
    };
  }
  const start = lineStart(text, list.from);
  const line = `${indent}${contentOf(text, item).trim()}\n`;
  const open = text.slice(start, item.from);
  return { from: start, to: item.to, insert: `${line}${open}`, cursor: start + indent.length };
}
