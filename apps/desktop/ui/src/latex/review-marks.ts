// The track-changes commands: `\added`, `\deleted`, `\replaced`, `\comment` and `\highlight`.
import { isEscaped } from "./scan/characters";
import { findDefinitions } from "./scan/definitions";
import { readKeyValues, valueOf } from "./scan/lists";
import { firstRangeAfter, mergeRanges, rangeAt, type Range } from "./scan/ranges";
import { Scanner, type Argument, type Command } from "./scan/scanner";
import { blankInert } from "./scan/verbatim";

const KINDS = ["added", "deleted", "replaced", "comment", "highlight"] as const;
export type ReviewKind = (typeof KINDS)[number];

export interface ReviewMark extends Range {
  kind: ReviewKind;
  author: string | null;
  comment: string | null;
  inserted: string;
  removed: string;
  /** The contents of its groups: two for a replacement, else one. */
  bodies: Range[];
}

const ANY_MARK = new RegExp(`\\\\(?:${KINDS.join("|")})`);

function markOf({ name, from, options }: Command, bodies: Argument[]): ReviewMark {
  const kind = name as ReviewKind;
  const entries = readKeyValues(options[0]?.code ?? "");
  const last = bodies[bodies.length - 1];
  return {
    kind,
    from,
    to: last.to,
    author: valueOf(entries, "id"),
    comment: kind === "comment" ? last.text : valueOf(entries, "comment"),
    inserted: kind === "deleted" || kind === "comment" ? "" : bodies[0].text,
    removed: kind === "deleted" || kind === "replaced" ? last.text : "",
    bodies: bodies.map(({ contentFrom, contentTo }) => ({ from: contentFrom, to: contentTo })),
  };
}

/** False when `text` names no track-changes command, and so holds no mark. */
export function mayHoldReviewMarks(text: string): boolean {
  return ANY_MARK.test(text);
}

/**
 * The marks in order, nested ones too. Comments, verbatim text and definitions hold none. A caller
 * that has a scanner of the text with its inert parts blanked may hand it over.
 */
export function reviewMarks(text: string, inert?: Scanner): ReviewMark[] {
  if (!mayHoldReviewMarks(text)) return [];
  const scanner = inert ?? new Scanner(text, { code: blankInert(text) });
  const commands = [...scanner.commands(KINDS, "om")];
  // Half-typed marks are common while writing; the definitions matter only once one is whole.
  const definitions = commands.length > 0 ? findDefinitions(scanner) : [];
  return commands.flatMap((command) => {
    if (rangeAt(definitions, command.from)) return [];
    if (command.name !== "replaced") return markOf(command, command.args);
    const old = scanner.group(command.to);
    return old ? markOf(command, [...command.args, old]) : [];
  });
}

/** The body that stays; null when the mark leaves nothing. */
function keptBody({ kind, bodies }: ReviewMark, accept: boolean): Range | null {
  if (kind === "comment" || kind === (accept ? "deleted" : "added")) return null;
  const body = bodies[kind === "replaced" && !accept ? 1 : 0];
  return body.from < body.to ? body : null;
}

/** Makes `before` fit the character `next` once a mark between them is gone. */
function closeGap(before: string, next: string, emptied: boolean): string {
  const spareBlank =
    emptied &&
    before.endsWith(" ") &&
    !isEscaped(before, before.length - 1) &&
    /[ .,;:!?)]/.test(next);
  if (spareBlank) return before.slice(0, -1);
  const joinsCommand = /[a-zA-Z]/.test(next) && /\\[a-zA-Z]+$/.test(before.slice(-64));
  return joinsCommand ? `${before} ` : before;
}

/** The text with `marks` accepted, or rejected. They may lie inside one another. */
export function acceptMarks(text: string, marks: readonly ReviewMark[], accept: boolean): string {
  const emptied = mergeRanges(marks.filter((mark) => !keptBody(mark, accept)));
  const cuts = marks.flatMap((mark) => {
    const kept = keptBody(mark, accept);
    return kept
      ? [
          { from: mark.from, to: kept.from },
          { from: kept.to, to: mark.to },
        ]
      : [mark];
  });
  let result = "";
  let copied = 0;
  for (const { from, to } of mergeRanges(cuts)) {
    const leavesNothing = (emptied.at(firstRangeAfter(emptied, from))?.from ?? to) < to;
    result += closeGap(text.slice(copied, from), text.charAt(to), leavesNothing);
    copied = to;
  }
  return result + text.slice(copied);
}

/** The source of a new mark on `text`. `extra` is the new text of a replacement, or a comment's note. */
export function writeMark(
  kind: ReviewKind,
  text: string,
  author?: string | null,
  extra = "",
): string {
  const id = author && /[,=[\]]/.test(author) ? `{${author}}` : author;
  const command = id ? `\\${kind}[id=${id}]` : `\\${kind}`;
  if (kind === "comment") return `${text}${command}{${extra}}`;
  return kind === "replaced" ? `${command}{${extra}}{${text}}` : `${command}{${text}}`;
}
