// Turning a heading or a paragraph into another kind of text block.

import type { Change } from "../scan/changes";
import { commentLines, joinLines } from "../scan/join-lines";
import { readHeading } from "./headings";
import type { Unit } from "./units";

export const TEXT_KINDS = [
  "text",
  "section",
  "subsection",
  "subsubsection",
  "itemize",
  "enumerate",
  "quote",
] as const;
export type TextKind = (typeof TEXT_KINDS)[number];

/** `text` for a paragraph, the command of a heading. */
export function textKindOf(text: string, unit: Unit): string {
  if (unit.kind === "paragraph") return "text";
  return readHeading(text.slice(unit.from, unit.to))?.command ?? "text";
}

export function turnText(text: string, unit: Unit, to: TextKind): Change[] {
  if (textKindOf(text, unit) === to || unit.kind === "block") return [];
  const source = text.slice(unit.from, unit.to);
  const indent = /^[ \t]*/.exec(source)?.[0] ?? "";
  const heading = unit.kind === "heading" ? readHeading(source) : null;
  // A comment would swallow what is written behind it, so comments go on lines above; a title
  // over several lines is one line once it stands in a paragraph, an item or a quote.
  const joined = heading
    ? joinLines(heading.comment ? `${heading.title}\n${heading.comment}` : heading.title)
    : joinLines(source);
  const title = joined.text;
  const label = heading?.label ? `\n${indent}${heading.label}` : "";
  let result: string;
  if (to === "text") result = `${indent}${title}${label}`;
  else if (to === "itemize" || to === "enumerate") {
    result = `${indent}\\begin{${to}}\n${indent}  \\item ${title}${label}\n${indent}\\end{${to}}`;
  } else if (to === "quote") {
    // The paragraph keeps its lines, and with them every comment where it stood.
    const lines = heading ? [title] : source.split("\n").flatMap((line) => line.trim() || []);
    const body = lines.map((line) => `${indent}  ${line}`).join("\n");
    result = `${indent}\\begin{quote}\n${body}${label}\n${indent}\\end{quote}`;
    if (!heading) return [{ from: unit.from, to: unit.to, insert: result }];
  } else if (heading) {
    // Another heading keeps the title as written, its comments and line breaks too.
    const trailing = heading.comment ? ` ${heading.comment}` : "";
    result = `${indent}\\${to}${heading.star}${heading.short}{${heading.title}}${trailing}${label}`;
    return [{ from: unit.from, to: unit.to, insert: result }];
  } else {
    result = `${indent}\\${to}{${title}}`;
  }
  return [{ from: unit.from, to: unit.to, insert: commentLines(joined.comments, indent) + result }];
}
