// A heading's `\label` on its own line is a part of the heading, not text that follows it.

import { commentStart } from "../scan/comments";

/** Nothing but `\label` commands and blanks. */
const ONLY_LABELS = /^(?:\s*\\label\{[^{}]*\})*\s*$/;

/**
 * Whether the label that starts at `labelFrom` and ends at `labelTo` of `line` belongs to a
 * heading that ends at `headingTo`: only blanks between them, and only blanks or a comment after.
 * The positions are offsets in `line`.
 */
export function labelsHeading(line: string, headingTo: number, labelFrom: number, labelTo: number) {
  if (!/^\s*$/.test(line.slice(headingTo, labelFrom))) return false;
  const rest = line.slice(labelTo);
  const comment = commentStart(rest);
  return /^\s*$/.test(comment < 0 ? rest : rest.slice(0, comment));
}

/** The length of the `\label` commands, with the blanks between them, that `text` starts with. */
export function leadingLabels(text: string): number {
  return /^(?:[ \t]*\\label\{[^{}]*\})*/.exec(text)?.[0].length ?? 0;
}

/** Whether `text` between a heading's end and the end of its line holds only labels. */
export function onlyLabels(text: string): boolean {
  return ONLY_LABELS.test(text);
}
