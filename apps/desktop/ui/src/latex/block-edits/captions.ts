import type { Block } from "../blocks/block";
import type { Change } from "../scan/changes";
import { isEscaped } from "../scan/characters";
import { commentLines, joinLines } from "../scan/join-lines";
import { lineStart } from "../scan/lines";
import { findCommand } from "../scan/scanner";
import { addLineAfter, commandAround, indentAt, removeCommand } from "./lines";

/**
 * Typed LaTeX that cannot break out of its argument: a `%` and a brace without its mate print.
 * With `comments`, a `%` stays a comment, and the caller sees to the line break after it.
 */
export function asArgument(typed: string, { comments = false } = {}): string {
  const stray = new Set<number>();
  const open: number[] = [];
  for (const { 0: mark, index } of typed.matchAll(comments ? /[{}]/g : /[%{}]/g)) {
    if (isEscaped(typed, index)) continue;
    if (mark === "{") open.push(index);
    else if (mark === "%" || open.pop() === undefined) stray.add(index);
  }
  const escaped = typed.replace(/[%{}]/g, (mark, index: number) =>
    stray.has(index) || open.includes(index) ? `\\${mark}` : mark,
  );
  return isEscaped(escaped, escaped.length) ? `${escaped} ` : escaped;
}

/** A place on the line after which a new caption goes. */
function captionPlace(text: string, block: Block): number {
  if (block.family === "figure" && block.graphic) return block.graphic.file.to;
  // A label refers to the caption before it.
  if (block.label && block.label.from > block.beginTo) return lineStart(text, block.label.from) - 1;
  if (block.family !== "table") return block.endFrom - 1;
  const centering = findCommand(text.slice(block.from, block.headTo), "centering", "");
  return block.from + (centering?.to ?? 0);
}

/** Gives the block the caption, or takes it away when that is empty. Its comments move above it. */
export function setCaption(text: string, block: Block, typed: string): Change[] {
  const caption = asArgument(typed);
  if (!block.caption) {
    const place = captionPlace(text, block);
    return caption ? [addLineAfter(text, block, place, `\\caption{${caption}}`)] : [];
  }
  const command = commandAround(text, "caption", block.caption);
  const indent = indentAt(text, command.from);
  const { comments } = joinLines(block.caption.text);
  const { from, to } = block.caption;
  return [
    { from: lineStart(text, command.from), insert: commentLines(comments, indent) },
    caption ? { from, to, insert: caption } : removeCommand(text, command),
  ];
}

export function setPictureFile({ graphic }: Block, file: string): Change[] {
  return graphic && file ? [{ from: graphic.file.from, to: graphic.file.to, insert: file }] : [];
}
