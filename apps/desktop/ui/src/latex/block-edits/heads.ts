// The settings in the first line of a code listing and of a column layout.

import type { Block } from "../blocks/block";
import { setListingOption } from "../listings/head";
import type { Change } from "../scan/changes";
import { asArgument } from "./captions";
import { setOption } from "./options";

/** Sets one key of a listing's `[…]`, or takes it out when `value` is null. */
function setListingKey(text: string, block: Block, key: string, value: string | null): Change[] {
  const before = block.option?.text ?? "";
  const list = setListingOption(before, key, value);
  return list === before ? [] : setOption(text, block, list);
}

/** The listing's language; null or an empty id for plain text. */
export function setListingLanguage(text: string, block: Block, id: string | null): Change[] {
  return setListingKey(text, block, "language", id || null);
}

/** The listing's caption; an empty text takes it away. */
export function setListingCaption(text: string, block: Block, typed: string): Change[] {
  const caption = asArgument(typed.trim());
  return setListingKey(text, block, "caption", caption || null);
}

export function setLineNumbers(text: string, block: Block, on: boolean): Change[] {
  return setListingKey(text, block, "numbers", on ? "left" : null);
}

/** The number of columns of a `multicols` environment. */
export function setColumnCount(text: string, block: Block, count: number): Change[] {
  if (block.option?.text.trim() === `${count}`) return [];
  return setOption(text, block, `${count}`, "{}");
}
