// Putting commands into a block and taking them out, so that the source stays tidy.

import type { Block, Span } from "../blocks/block";
import type { Change } from "../scan/changes";
import { skipBlanks, skipBlanksBack } from "../scan/characters";
import { lineEnd, lineStart, withLineIfAlone } from "../scan/lines";
import type { Range } from "../scan/ranges";

export const INDENT_STEP = "  ";

/** The blanks that start the line of `position`. */
export function indentAt(text: string, position: number): string {
  const start = lineStart(text, position);
  return text.slice(start, skipBlanks(text, start));
}

/** The indentation for a new line inside the block. */
export function bodyIndent(text: string, block: Block): string {
  const [outer, inner] = [indentAt(text, block.from), indentAt(text, block.bodyFrom)];
  return inner.length > outer.length ? inner : outer + INDENT_STEP;
}

/** Adds `command` on a line of its own, below the line of `position`. */
export function addLineAfter(
  text: string,
  block: Block,
  position: number,
  command: string,
): Change {
  return { from: lineEnd(text, position), insert: `\n${bodyIndent(text, block)}${command}` };
}

/** The whole command `name` whose braced argument has the content `argument`. */
export function commandAround(text: string, name: string, argument: Span): Range {
  return { from: text.lastIndexOf(`\\${name}`, argument.from), to: argument.to + 1 };
}

/** Removes the command with its line when it stands alone, else with the blanks before it. */
export function removeCommand(text: string, command: Range): Change {
  const lines = withLineIfAlone(text, command);
  return lines.to > command.to ? lines : { ...command, from: skipBlanksBack(text, command.from) };
}
