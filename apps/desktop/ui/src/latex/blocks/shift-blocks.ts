// Most keystrokes change a word of prose. They move the blocks without changing them, so the text
// need not be read again.

import type { Change } from "../scan/changes";
import type { Range } from "../scan/ranges";
import type { Block, BlockItem, Branch, Span } from "./block";

/** A line of the text before a change, as the editor hands it out. */
export interface SourceLine extends Range {
  text: string;
}

const MARKUP = /[\\{}[\]$%*\n]/;
/** The start of a line of prose or of a list item, which nothing typed after it makes structural. */
const PROSE_START = /^[ \t]*(?:\\item +)?[\p{L}\p{N}]/u;

/** Whether no command, argument or delimiter can be made or broken by the change. */
function staysProse(line: SourceLine, { from, to, insert }: Required<Change>): boolean {
  if (to > line.to) return false;
  const before = line.text.slice(0, from - line.from);
  const after = line.text.slice(to - line.from);
  const wordFrom = before.lastIndexOf(" ") + 1;
  const word = before.slice(wordFrom) + line.text.slice(before.length, to - line.from) + insert;
  const inCommand = /\\(?:begin|end)\{[^}]*$|\\verb|\\lstinline|\\mintinline|\\if/.test(before);
  return PROSE_START.test(before) && !MARKUP.test(word + after.charAt(0)) && !inCommand;
}

/** Whether the block holds a copy of the text at `position`, or has markup there. */
function dependsOn(block: Block, position: number): boolean {
  // The title is read from the text before it.
  if (block.scaffold === "title") return position <= block.to;
  if (position < block.from || position > block.to) return false;
  if (position < block.bodyFrom || position > block.bodyTo) return true;
  if (block.simple || block.family === "math") return true;
  const holds = (span: Span | null | undefined) =>
    span && span.from <= position && position <= span.to;
  const spans = [block.label, block.caption, block.graphic?.file, block.graphic?.options];
  return spans.some(holds) || block.items.some((item) => holds(item.term) || holds(item.key));
}

function shifted(block: Block, after: number, by: number): Block {
  const move = (position: number) => (position >= after ? position + by : position);
  const moveSpan = (span: Span): Span => ({ ...span, from: move(span.from), to: move(span.to) });
  const moveItem = (item: BlockItem): BlockItem => ({
    line: move(item.line),
    content: move(item.content),
    term: item.term && moveSpan(item.term),
    marker: item.marker,
    key: item.key && moveSpan(item.key),
  });
  const moveBranch = (branch: Branch): Branch => ({
    ...branch,
    from: move(branch.from),
    to: move(branch.to),
    keyword: move(branch.keyword),
    keywordTo: move(branch.keywordTo),
  });
  const { graphic } = block;
  return {
    ...block,
    from: move(block.from),
    to: move(block.to),
    beginTo: move(block.beginTo),
    endFrom: move(block.endFrom),
    headTo: move(block.headTo),
    footFrom: move(block.footFrom),
    bodyFrom: move(block.bodyFrom),
    bodyTo: move(block.bodyTo),
    anchor: move(block.anchor),
    option: block.option && moveSpan(block.option),
    label: block.label && moveSpan(block.label),
    caption: block.caption && moveSpan(block.caption),
    graphic: graphic && {
      file: moveSpan(graphic.file),
      options: graphic.options && moveSpan(graphic.options),
      command: move(graphic.command),
    },
    items: block.items.map(moveItem),
    branches: block.branches.map(moveBranch),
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
  if (!staysProse(line, change) || blocks.some((block) => dependsOn(block, from))) return null;
  const by = insert.length - (to - from);
  return blocks.map((block) => (block.to < to ? block : shifted(block, to, by)));
}
