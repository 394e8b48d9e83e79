// Most keystrokes change a word of prose. They move the blocks without changing them, so the text
// need not be read again.

import type { Change } from "../scan/changes";
import { commentStart } from "../scan/comments";
import type { Range } from "../scan/ranges";
import type { Block, BlockItem, Branch, Span } from "./block";

/** A line of the text before a change, as the editor hands it out. */
export interface SourceLine extends Range {
  text: string;
}

const MARKUP = /[\\{}[\]$%*&_^#~\n]/;
/** The start of a line of prose or of a list item, which nothing typed after it makes structural. */
const PROSE_START = /^[ \t]*(?:\\item +)?[\p{L}\p{N}]/u;
const WORD_START = /^[\p{L}\p{N}]/u;

/**
 * Where the change stands in a line of prose: `within` once the line has begun as prose, and
 * `ahead` for words typed before its first letter, which keep it prose. Null when a command,
 * argument or delimiter could be made or broken: what it takes and gives must be plain, and it
 * must not lengthen a command's name or stand in a comment; the markup around it, such as a
 * formula just before, stays what it was.
 */
function proseChange(
  line: SourceLine,
  { from, to, insert }: Required<Change>,
): "within" | "ahead" | null {
  if (to > line.to) return null;
  const before = line.text.slice(0, from - line.from);
  const removed = line.text.slice(before.length, to - line.from);
  const after = line.text.slice(to - line.from);
  const inCommand = /\\(?:begin|end)\{[^}]*$|\\verb|\\lstinline|\\mintinline|\\if/.test(before);
  const namesCommand = /\\[\p{L}@]*$/u.test(before);
  const plain =
    !MARKUP.test(removed + insert) && !inCommand && !namesCommand && commentStart(before) < 0;
  if (!plain) return null;
  if (PROSE_START.test(before)) return "within";
  const typedAhead = from === to && PROSE_START.test(before + insert) && WORD_START.test(after);
  return typedAhead ? "ahead" : null;
}

/** Whether the block holds a copy of the text at `position`, or has markup there. */
function dependsOn(block: Block, position: number): boolean {
  // The title is read from the text before it.
  if (block.scaffold === "title") return position <= block.to;
  if (position < block.from || position > block.to) return false;
  if (position < block.bodyFrom || position > block.bodyTo) return true;
  // Their drawing is made from the whole of their text.
  if (block.simple || block.family === "math" || block.family === "diagram") return true;
  const holds = (span: Span | null | undefined) =>
    span && span.from <= position && position <= span.to;
  const spans = [block.label, block.caption, block.graphic?.file, block.graphic?.options];
  return spans.some(holds) || block.items.some((item) => holds(item.term) || holds(item.key));
}

export type Move = (position: number) => number;

function movedSpan({ from, to, text }: Span, move: Move): Span {
  return { from: move(from), to: move(to), text };
}

export function movedItem({ line, content, term, marker, key }: BlockItem, move: Move): BlockItem {
  return {
    line: move(line),
    content: move(content),
    term: term && movedSpan(term, move),
    marker,
    key: key && movedSpan(key, move),
  };
}

function movedBranch(branch: Branch, move: Move): Branch {
  return {
    case: branch.case,
    keyword: move(branch.keyword),
    keywordTo: move(branch.keywordTo),
    from: move(branch.from),
    to: move(branch.to),
    blank: branch.blank,
  };
}

/** Names every member, because spreading so wide a record is several times slower. */
export function movedBlock(block: Block, move: Move): Block {
  const { option, label, caption, graphic } = block;
  return {
    family: block.family,
    name: block.name,
    base: block.base,
    from: move(block.from),
    to: move(block.to),
    beginTo: move(block.beginTo),
    endFrom: move(block.endFrom),
    headTo: move(block.headTo),
    footFrom: move(block.footFrom),
    bodyFrom: move(block.bodyFrom),
    bodyTo: move(block.bodyTo),
    option: option && movedSpan(option, move),
    label: label && movedSpan(label, move),
    caption: caption && movedSpan(caption, move),
    graphic: graphic && {
      file: movedSpan(graphic.file, move),
      options: graphic.options && movedSpan(graphic.options, move),
      command: move(graphic.command),
    },
    simple: block.simple,
    parent: block.parent,
    depth: block.depth,
    listLevel: block.listLevel,
    ordinal: block.ordinal,
    items: block.items.map((item) => movedItem(item, move)),
    math: block.math,
    scaffold: block.scaffold,
    args: block.args,
    anchor: move(block.anchor),
    branches: block.branches.map((branch) => movedBranch(branch, move)),
  };
}

/**
 * What `readBlocks` would answer after `change`, which starts on `line`; null when that takes
 * reading the text. Blocks that end before the change stay the same objects.
 */
export function shiftBlocks(
  blocks: readonly Block[],
  line: SourceLine,
  change: Required<Change>,
): Block[] | null {
  const { from, to, insert } = change;
  const where = proseChange(line, change);
  if (!where || blocks.some((block) => dependsOn(block, from))) return null;
  const by = insert.length - (to - from);
  // Ahead of a line's first letter stand the starts of the line, of its item and of a body,
  // which stay where they are; within it, what ends there grows with the words typed.
  const move =
    where === "ahead"
      ? (position: number) => (position > to ? position + by : position)
      : (position: number) => (position >= to ? position + by : position);
  return blocks.map((block) => (block.to < to ? block : movedBlock(block, move)));
}
