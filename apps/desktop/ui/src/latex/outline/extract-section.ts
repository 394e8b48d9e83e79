import { folderOf } from "../scan/paths";
import type { Range } from "../scan/ranges";
import { scanFile, SECTION_LEVEL, type Heading } from "./file-scan";

/** A heading's lines with those of its subsections, without the last line break. */
export interface Section extends Range {
  heading: Heading;
}

/** Where a section goes, and what takes its place. */
export interface SectionMove {
  path: string;
  command: string;
}

const LONGEST_SLUG = 48;
const SHORTEST_CUT_SLUG = 16;

/** Letters that Unicode does not decompose into a base letter and a mark. */
const SPELLED_OUT: Record<string, string> = {
  ß: "ss",
  æ: "ae",
  ø: "o",
  œ: "oe",
  ł: "l",
  đ: "d",
  þ: "th",
  ı: "i",
  "&": " and ",
};

/** The innermost section that holds `line`. */
export function sectionAt(text: string, line: number): Section | null {
  const { headings, stops } = scanFile(text);
  const heading = headings.findLast((candidate) => candidate.line <= line);
  if (!heading) return null;
  const lines = text.split("\n");
  const peers = headings.filter(({ level }) => level <= heading.level).map((peer) => peer.line);
  const ends = [...peers, ...stops].filter((end) => end > heading.line);
  const end = Math.min(lines.length + 1, ...ends);
  if (line >= end) return null;

  let last = end - 1;
  const dropTrailing = (pattern: RegExp) => {
    while (last > heading.line && pattern.test(lines[last - 1])) last--;
  };
  // Comments right above the next heading belong to that one.
  if (end <= lines.length) dropTrailing(/^\s*%/);
  dropTrailing(/^\s*$/);
  const startOf = (number: number) =>
    lines.slice(0, number - 1).reduce((offset, { length }) => offset + length + 1, 0);
  return { heading, from: startOf(heading.line), to: startOf(last + 1) - 1 };
}

/** Chooses a file for `heading`, which stands in `source`, that is none of `existing`. */
export function planSectionMove(
  heading: Heading,
  source: string,
  root: string | null,
  existing: readonly string[],
): SectionMove {
  const base = folderOf(root ?? source);
  const kind = heading.level < SECTION_LEVEL ? "chapter" : "section";
  const stem = `${kind}s/${slug(heading.label) || kind}`;
  const taken = new Set(existing.map((path) => path.toLowerCase()));
  let reference = stem;
  for (let copy = 2; taken.has(`${base}${reference}.tex`.toLowerCase()); copy++) {
    reference = `${stem}-${copy}`;
  }
  // \include cannot be nested, so only the main file may use it.
  const command = heading.command === "chapter" && source === root ? "include" : "input";
  return { path: `${base}${reference}.tex`, command: `\\${command}{${reference}}` };
}

function slug(title: string): string {
  const words = title
    .toLowerCase()
    .replace(/./gu, (letter) => SPELLED_OUT[letter] ?? letter)
    .normalize("NFKD")
    .replace(/\p{M}/gu, "")
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
  if (words.length <= LONGEST_SLUG) return words;
  const cut = words.slice(0, LONGEST_SLUG);
  const lastDash = cut.lastIndexOf("-");
  return lastDash > SHORTEST_CUT_SLUG ? cut.slice(0, lastDash) : cut;
}
