// A sectioning command as the gutter grabs it: its title's braces matched, over lines if need be.

import { commandNameAt, skipBlanks } from "../scan/characters";
import { lineEnd } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";

const HEADINGS = new Set([
  "part",
  "chapter",
  "section",
  "subsection",
  "subsubsection",
  "paragraph",
]);
/** What may follow the title on its closing line. */
const AFTER_TITLE = /^[ \t]*(\\label\{[^}\n]*\})?[ \t]*(%.*)?$/;
const LABEL_LINE = /^[ \t]*(\\label\{[^}\n]*\})[ \t]*$/;
/** A cheap look at a line before the scanner reads it. */
const MAY_BE_HEADING = /^[ \t]*\\(?:part|chapter|section|subsection|subsubsection|paragraph)\b/;

export interface HeadingSource extends Range {
  indent: string;
  command: string;
  star: string;
  /** The short title with its brackets, or "". */
  short: string;
  /** The title as written, with its comments and line breaks. */
  title: string;
  /** Where the title's closing brace ends. */
  titleTo: number;
  /** The `\label{…}` behind the title or on the next line alone, or "". */
  label: string;
  /** A comment behind the title or its label, or "". */
  comment: string;
}

/**
 * The heading that starts the line at `lineFrom`, and all its lines: the command, its title
 * and what may follow on the title's last line, and a `\label` alone on the line after.
 * Null when the line holds anything else, or the title is unclosed or spans a paragraph break.
 */
export function readHeadingAt(scanner: Scanner, lineFrom: number): HeadingSource | null {
  const { text } = scanner;
  if (!MAY_BE_HEADING.test(text.slice(lineFrom, lineFrom + 40))) return null;
  const from = skipBlanks(text, lineFrom);
  const name = commandNameAt(scanner.code, from);
  if (name === null || !HEADINGS.has(name)) return null;
  const command = scanner.command({ name, from, to: from + 1 + name.length }, "om");
  if (!command) return null;
  const [title] = command.args;
  if (/\n[ \t]*\n/.test(text.slice(from, title.to))) return null;
  let to = lineEnd(text, title.to);
  const after = AFTER_TITLE.exec(text.slice(title.to, to));
  if (!after) return null;
  let label = after[1] ?? "";
  if (!label && to < text.length) {
    const next = LABEL_LINE.exec(text.slice(to + 1, lineEnd(text, to + 1)));
    if (next) {
      label = next[1];
      to = lineEnd(text, to + 1);
    }
  }
  const short = command.options[0];
  return {
    from: lineFrom,
    to,
    indent: text.slice(lineFrom, from),
    command: name,
    star: command.star ? "*" : "",
    short: short ? text.slice(short.from, short.to) : "",
    title: title.text,
    titleTo: title.to,
    label,
    comment: after[2]?.trimEnd() ?? "",
  };
}

/**
 * Where the title of the sectioning command `name` at the start of `text` is written, inside its
 * braces: past a star and a short title, its braces matched, over lines but not over a paragraph
 * break, which TeX refuses in a title. Null when it has none that closes.
 */
export function headingTitleAt(text: string, name: string): Range | null {
  const command = new Scanner(text).command({ name, from: 0, to: 1 + name.length }, "om");
  const title = command?.args[0];
  if (!title || /\n[ \t]*\n/.test(text.slice(0, title.to))) return null;
  return { from: title.contentFrom, to: title.contentTo };
}

/** The heading of a text that starts with one, such as a heading unit's source. */
export function readHeading(source: string): HeadingSource | null {
  return readHeadingAt(new Scanner(source), 0);
}
