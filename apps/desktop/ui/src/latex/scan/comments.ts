import { isEscaped } from "./characters";
import { lineEnd, lineStart } from "./lines";
import { blankRanges, type Range } from "./ranges";

/** The position of the first `%` from `from` on that starts a comment, or -1. */
export function commentStart(text: string, from = 0): number {
  let percent = text.indexOf("%", from);
  while (percent >= 0 && isEscaped(text, percent)) percent = text.indexOf("%", percent + 1);
  return percent;
}

/** Every comment, from its `%` up to its line break. */
export function findComments(text: string): Range[] {
  const comments: Range[] = [];
  for (let from = commentStart(text); from >= 0;) {
    const end = lineEnd(text, from);
    comments.push({ from, to: text[end - 1] === "\r" ? end - 1 : end });
    from = commentStart(text, end);
  }
  return comments;
}

/** The text without its comments. Line breaks stay, so line numbers do too. */
export function stripComments(text: string): string {
  let result = "";
  let copied = 0;
  for (const { from, to } of findComments(text)) {
    result += text.slice(copied, from);
    copied = to;
  }
  return result + text.slice(copied);
}

/** The text with blanks in place of its comments, so that all offsets stay. */
export function blankComments(text: string): string {
  return blankRanges(text, findComments(text));
}

/** Whether a comment starts before `position` on its line. */
export function inComment(text: string, position: number): boolean {
  return commentStart(text.slice(lineStart(text, position), position)) >= 0;
}

/** What a comment's signs and its frame of dashes, stars and the like leave of it. */
export interface CommentCore {
  /** The end of the run of `%` that starts it. */
  signTo: number;
  coreFrom: number;
  coreTo: number;
}

// Not `<` and `>`, which stand in addresses and arrows as often as in a frame.
const FRAME = /[\s%*=\-_#~+/\\|]/;

/** Where the words of `comment` (from its `%` to its line's end) lie; an empty core when none. */
export function commentCore(comment: string): CommentCore {
  const signTo = /^%*/.exec(comment)?.[0].length ?? 0;
  let coreFrom = signTo;
  let coreTo = comment.length;
  while (coreFrom < coreTo && FRAME.test(comment[coreFrom])) coreFrom++;
  while (coreTo > coreFrom && FRAME.test(comment[coreTo - 1])) coreTo--;
  return { signTo, coreFrom, coreTo };
}
