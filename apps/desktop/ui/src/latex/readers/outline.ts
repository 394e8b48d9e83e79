import { composeAccents } from "../scan/accents";
import { collapseSpace } from "../scan/characters";
import { findDefinitions } from "../scan/definitions";
import { lineNumbers } from "../scan/lines";
import { plainText } from "../scan/plain-text";
import { rangeAt } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { HEADING_LEVELS } from "../syntax/vocabulary";

export interface OutlineHeading {
  /** 0 for a part, down to 4 for a subsubsection. */
  level: number;
  /** As written. */
  title: string;
  /** As it reads. */
  label: string;
  line: number;
}

const DEEPEST_LEVEL = 4;

/** The headings of one file, at most one a line. Those in definitions and verbatim text are none. */
export function readOutline(text: string): OutlineHeading[] {
  const scanner = new Scanner(text, { code: blankInert(text) });
  const definitions = findDefinitions(scanner);
  const lineAt = lineNumbers(text);
  const headings: OutlineHeading[] = [];
  let end = 0;
  for (const { name, from, to, args } of scanner.commands(HEADING_LEVELS.keys(), "om")) {
    const level = HEADING_LEVELS.get(name) ?? Infinity;
    const line = lineAt(from);
    if (
      level > DEEPEST_LEVEL ||
      from < end ||
      line === headings.at(-1)?.line ||
      rangeAt(definitions, from)
    )
      continue;
    const title = collapseSpace(args[0].code);
    headings.push({ level, title, label: plainText(composeAccents(title)), line });
    end = to;
  }
  return headings;
}

/** The plain text of the first `\title`; null when there is none or it is empty. */
export function readTitle(text: string): string | null {
  const title = new Scanner(text).first("title", "om");
  return (title && plainText(composeAccents(title.args[0].code))) || null;
}
