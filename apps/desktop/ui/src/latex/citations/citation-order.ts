/**
 * The keys a document cites in the order TeX meets them: the main file with every `\input`,
 * `\include` and `\subfile` read where it stands. Numbered styles number their list by it.
 */
import { resolveInclude } from "../outline/include-target";
import { findBeginDocument } from "../scan/document";
import { splitList } from "../scan/lists";
import { Scanner } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { CITATION_COMMANDS, NOTE_COMMANDS } from "../syntax/vocabulary";
import { TEXTUAL_COMMANDS } from "./in-text";

const LISTING_COMMANDS = [...CITATION_COMMANDS, ...TEXTUAL_COMMANDS, "nocite"];
const INPUT_COMMANDS = ["input", "include", "subfile"];

/** A citation's keys, a file read in its place, a footnote of a notes style, or a chapter. */
export interface Mention {
  from: number;
  keys?: string[];
  file?: string;
  note?: true;
  /** A numbered chapter, which starts the footnotes again in most classes that have chapters. */
  chapter?: true;
}

/** A number given by hand takes the place of the next one and leaves the count as it is. */
const NUMBERED_BY_HAND = new Set(["footnote", "footnotemark"]);

/** What one file cites and brings in, in order; targets are resolved from the main file `root`. */
export function mentionsIn(text: string, root: string): Mention[] {
  const scanner = new Scanner(text, { code: blankInert(text) });
  const cites = [...scanner.commands(LISTING_COMMANDS, "oom")].map(({ from, args }) => ({
    from,
    keys: splitList(args[0].code),
  }));
  return [...cites, ...countingIn(scanner, root)].sort((a, b) => a.from - b.from);
}

/**
 * What numbers one file's footnotes, in order: its notes, its chapters and the files it brings
 * in. Cheaper than `mentionsIn`, which it is part of, for a text that changes at each key.
 */
export function noteMentionsIn(text: string, root: string): Mention[] {
  return countingIn(new Scanner(text, { code: blankInert(text) }), root);
}

function countingIn(scanner: Scanner, root: string): Mention[] {
  // A target made of macros is TeX's to expand; it is read as no file.
  const inputs = [...scanner.commands(INPUT_COMMANDS, "om")]
    .filter(({ args }) => !args[0].code.includes("\\"))
    .flatMap(({ from, args }) => {
      const file = resolveInclude(args[0].code, root);
      return file === null ? [] : [{ from, file }];
    });
  // Footnotes count from the document's start; a file read into it has none of its own.
  const body = { from: findBeginDocument(scanner)?.to ?? 0, to: scanner.text.length };
  const notes = [...scanner.commands(NOTE_COMMANDS, "", body)]
    .filter(
      ({ name, to }) => !(NUMBERED_BY_HAND.has(name) && scanner.arguments(to, "o")?.options[0]),
    )
    .map(({ from }) => ({ from, note: true as const }));
  const chapters = [...scanner.commands("chapter", "", body)]
    .filter(({ star }) => !star)
    .map(({ from }) => ({ from, chapter: true as const }));
  return [...inputs, ...notes, ...chapters].sort((a, b) => a.from - b.from);
}

/** More files than any document reads: a file brought in twice by each of many is read once more each time. */
const MOST_READINGS = 2000;

/** Gives a file's mentions (`mentionsIn` its present text), or null for a file that isn't there. */
export type MentionsOf = (path: string) => readonly Mention[] | null;

/** What follows a reading of the document; a mention that brings in a file is followed by its reading. */
export interface Walker {
  entered?(path: string): void;
  met?(mention: Mention): void;
  left?(path: string): void;
}

/**
 * Reads the document from `root` on, in the order TeX does, and tells each of `walkers` what it
 * meets. A file that includes itself, at any depth, is read once on that road.
 */
export function walkInOrder(root: string, mentions: MentionsOf, ...walkers: Walker[]): void {
  const reading = new Set<string>();
  let readings = 0;
  const visit = (path: string) => {
    const found = reading.has(path) || readings >= MOST_READINGS ? null : mentions(path);
    if (found === null) return;
    readings++;
    reading.add(path);
    for (const walker of walkers) walker.entered?.(path);
    for (const mention of found) {
      for (const walker of walkers) walker.met?.(mention);
      if (mention.file) visit(mention.file);
    }
    for (const walker of walkers) walker.left?.(path);
    reading.delete(path);
  };
  visit(root);
}

/** Takes the keys cited, in document order, each as often as it is cited. */
export function citationCollector(): Walker & { keys: string[] } {
  const keys: string[] = [];
  return { keys, met: (mention) => void (mention.keys && keys.push(...mention.keys)) };
}

/** The keys cited from `root` on, in document order, each as often as it is cited. */
export function citationsInOrder(root: string, mentions: MentionsOf): string[] {
  const collector = citationCollector();
  walkInOrder(root, mentions, collector);
  return collector.keys;
}
