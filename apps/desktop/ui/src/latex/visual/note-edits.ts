// What the popovers of the rich modes write back into a footnote or a macro's body.

import type { Change } from "../scan/changes";
import { beforeCloser } from "../scan/join-lines";
import type { Range } from "../scan/ranges";

/** A footnote's new text: a run of blank lines is one line break, and the closing brace stays. */
export function footnoteText(typed: string): string {
  return beforeCloser(typed.trim().replace(/\n[ \t]*(?:\n[ \t]*)+/g, "\n"));
}

/** Replaces the content of a footnote; nothing when it stays the same. */
export function setFootnoteText(text: string, content: Range, typed: string): Change[] {
  const insert = footnoteText(typed);
  if (text.slice(content.from, content.to) === insert) return [];
  return [{ from: content.from, to: content.to, insert }];
}

/** A macro's new body, which a comment on its last line must not close. */
export function macroBody(typed: string): string {
  return beforeCloser(typed);
}
