// What the popovers of the rich modes write back into a footnote or a macro's body.

import { asArgument } from "../block-edits/captions";
import type { Change } from "../scan/changes";
import { beforeCloser } from "../scan/join-lines";
import type { Range } from "../scan/ranges";

/**
 * A footnote's new text: a run of blank lines is one line break, a brace without its mate prints,
 * and the closing brace stays behind a comment.
 */
export function footnoteText(typed: string): string {
  const text = typed.trim().replace(/\n[ \t]*(?:\n[ \t]*)+/g, "\n");
  return beforeCloser(asArgument(text, { comments: true }));
}

/** Replaces the content of a footnote; nothing when it stays the same. */
export function setFootnoteText(text: string, content: Range, typed: string): Change[] {
  const insert = footnoteText(typed);
  if (text.slice(content.from, content.to) === insert) return [];
  return [{ from: content.from, to: content.to, insert }];
}

/** A macro's new body, which neither a stray brace nor a comment on its last line may close. */
export function macroBody(typed: string): string {
  return beforeCloser(asArgument(typed, { comments: true }));
}
