// A `%` swallows the rest of its line, so nothing may be joined or appended behind one.

import { commentStart } from "./comments";

/** The line's code and its comment, each trimmed; the comment is empty when there is none. */
export function splitComment(line: string): { code: string; comment: string } {
  const start = commentStart(line);
  if (start < 0) return { code: line.trim(), comment: "" };
  return { code: line.slice(0, start).trim(), comment: line.slice(start).trimEnd() };
}

/** The lines as one, and the comments that had to be taken out for that. */
export function joinLines(lines: string): { text: string; comments: string[] } {
  const split = lines.split("\n").map(splitComment);
  return {
    text: split.flatMap(({ code }) => code || []).join(" "),
    comments: split.flatMap(({ comment }) => comment || []),
  };
}

/** The comments on lines of their own, ready to stand above a line that starts with `indent`. */
export function commentLines(comments: readonly string[], indent: string): string {
  return comments.map((comment) => `${indent}${comment}\n`).join("");
}

/** The text, with a line break after it when its last line holds a comment, so that a closer can follow. */
export function beforeCloser(text: string): string {
  const lastLine = text.slice(text.lastIndexOf("\n") + 1);
  return commentStart(lastLine) >= 0 ? `${text}\n` : text;
}
