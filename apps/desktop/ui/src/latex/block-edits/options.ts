// The name of an environment, and the option behind it.

import { type Block, isDisplayDelimiter } from "../blocks/block";
import { markersInText } from "../blocks/source-lines";
import type { Change } from "../scan/changes";
import { isEscaped, skipBlanks, skipBlanksBack } from "../scan/characters";
import { asArgument } from "./captions";

/** The position just behind the block's `\begin{…}`. */
function afterBegin(text: string, block: Block): number {
  return text.indexOf("}", block.from) + 1;
}

export function renameEnvironment(text: string, block: Block, name: string): Change[] {
  if (block.name === name) return [];
  // A marker that shares a line with the text stands within the line, not at its start.
  const { begin, end } = markersInText(text, block);
  return [begin?.from ?? block.from, end?.from ?? block.endFrom].map((line, index) => {
    const from = skipBlanks(text, line);
    const to = isDisplayDelimiter(block.name) ? from + 2 : text.indexOf("}", from) + 1;
    return { from, to, insert: `\\${index === 0 ? "begin" : "end"}{${name}}` };
  });
}

/** Sets the option after `\begin{…}`; an empty one goes with its brackets. */
export function setOption(text: string, block: Block, value: string, brackets = "[]"): Change[] {
  const { option } = block;
  if (option && value) return [{ from: option.from, to: option.to, insert: value }];
  if (option) return [{ from: skipBlanksBack(text, option.from - 1), to: option.to + 1 }];
  const insert = brackets[0] + value + brackets[1];
  return value ? [{ from: afterBegin(text, block), insert }] : [];
}

/** Brackets inside braces stay, since they cannot end the option. */
export function setTheoremName(text: string, block: Block, typed: string): Change[] {
  let depth = 0;
  const name = asArgument(typed).replace(/[[\]{}]/g, (mark, index: number, all: string) => {
    if (isEscaped(all, index)) return mark;
    depth += Number(mark === "{") - Number(mark === "}");
    return depth === 0 && "[]".includes(mark) ? "" : mark;
  });
  return setOption(text, block, name.trim());
}
