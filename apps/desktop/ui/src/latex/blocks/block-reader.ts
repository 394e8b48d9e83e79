// An editor reads the blocks again after every keystroke that may change them. The text is read in
// parts that end where nothing is left open, so a keystroke has only the parts that it touches read
// again; the blocks of the others move with the text.

import { readGeneratedRegions } from "../generated-regions";
import { isParagraphBreak } from "../scan/groups";
import { findInert } from "../scan/verbatim";
import { blankRanges, mergeRanges, type Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import type { Block, BlockItem } from "./block";
import { readGlossaryRuns } from "./line-runs";
import { arrange, commentRuns, readStretch, type Stretch } from "./read-blocks";
import { readTitle } from "./scaffolds";
import { movedBlock, movedItem } from "./shift-blocks";

/** The runs of comment lines of a part, for the start of the document that they were found with. */
interface Runs {
  documentFrom: number;
  blocks: Block[];
}

/**
 * What a part answers, placed in the text: the same objects from one reading to the next while
 * the part stays where it is, so that what compares them finds them the same at once.
 */
interface Placed {
  from: number;
  runs: Runs;
  /** The arguments of the title given to its scaffold. */
  title: string[] | undefined;
  blocks: Block[];
  glossary: BlockItem[];
}

/** A part of the text, read alone, with positions from its start. */
interface Part extends Range {
  stretch: Stretch;
  runs?: Runs;
  placed?: Placed;
}

/** Parts are at least this long, so that a text has few of them. */
const LEAST_PART = 4096;
/** How far before an `\if…` a `\newif` is looked for. */
const NEWIF_REACH = 16;
const BLANK_LINE = /\n[ \t\r]*\n/g;

/**
 * Whether a part may start at `position`: at a blank line, so that no run of lines, heading label
 * or bibliography line reaches across, and outside every generated region.
 */
function startsPart(text: string, position: number, generated: readonly Range[]): boolean {
  if (position <= 0 || position >= text.length || text[position - 1] !== "\n") return false;
  const end = text.indexOf("\n", position);
  if (end < 0 || /\S/.test(text.slice(position, end))) return false;
  if (text.slice(position - NEWIF_REACH, position + NEWIF_REACH).includes("\\newif")) return false;
  return !generated.some((region) => region.from < position && position < region.to);
}

/** The first place at or after `position` where a part may start, else the end of the text. */
function nextPartStart(text: string, position: number, generated: readonly Range[]): number {
  BLANK_LINE.lastIndex = Math.max(0, position - 1);
  for (let match = BLANK_LINE.exec(text); match; match = BLANK_LINE.exec(text)) {
    const start = match.index + 1;
    if (startsPart(text, start, generated)) return start;
    BLANK_LINE.lastIndex = start;
  }
  return text.length;
}

/** Texts are compared in stretches of this many characters first, which the engine does at once. */
const COMPARED_AT_ONCE = 1024;

/** The length of the text that `a` and `b` share at their start, and at their end. */
export function sharedEnds(a: string, b: string): { start: number; end: number } {
  const shortest = Math.min(a.length, b.length);
  let start = 0;
  const sameFrom = (at: number, length: number) =>
    a.slice(at, at + length) === b.slice(at, at + length);
  while (start + COMPARED_AT_ONCE <= shortest && sameFrom(start, COMPARED_AT_ONCE)) {
    start += COMPARED_AT_ONCE;
  }
  while (start < shortest && a.charCodeAt(start) === b.charCodeAt(start)) start++;
  let end = 0;
  const sameTo = (at: number, length: number) =>
    a.slice(a.length - at - length, a.length - at) ===
    b.slice(b.length - at - length, b.length - at);
  while (end + COMPARED_AT_ONCE <= shortest - start && sameTo(end, COMPARED_AT_ONCE)) {
    end += COMPARED_AT_ONCE;
  }
  while (
    end < shortest - start &&
    a.charCodeAt(a.length - 1 - end) === b.charCodeAt(b.length - 1 - end)
  ) {
    end++;
  }
  return { start, end };
}

/** The text being read, and what its parts take from it. */
class Reading {
  readonly generated: Range[];
  private title?: { args: string[]; reach: number };

  constructor(
    readonly text: string,
    earlierTitle?: { args: string[]; reach: number },
  ) {
    this.generated = mergeRanges(readGeneratedRegions(text));
    this.title = earlierTitle;
  }

  titleOf = (): string[] => {
    this.title ??= this.readTitle();
    return this.title.args;
  };

  /**
   * The title, and how far off a change must stay for the title to stay the same: past the
   * preamble, and past the end of every group that the preamble opens.
   */
  private readTitle(): { args: string[]; reach: number } {
    const { text } = this;
    const scanner = new Scanner(text, { code: blankRanges(text, findInert(text)) });
    const title = readTitle(scanner);
    let { reach } = title;
    for (let position = 0; position < title.reach; position++) {
      const character = scanner.code[position];
      if (character === "\\") position++;
      else if (character === "{" || character === "[") {
        const close = scanner.close(position);
        reach = close < 0 ? text.length : Math.max(reach, close + 1);
      }
    }
    return { args: title.args, reach };
  }

  /** The title as it was read, while no change has reached it. */
  titleBefore(position: number): { args: string[]; reach: number } | undefined {
    return this.title && position >= this.title.reach ? this.title : undefined;
  }

  part(from: number, to: number): Part {
    const generated = this.generated.map((region) => ({
      from: region.from - from,
      to: region.to - from,
    }));
    const paragraphFollows = to < this.text.length && isParagraphBreak(this.text, to - 1);
    const whole = { titleOf: this.titleOf, generated, paragraphFollows };
    const stretch = readStretch(this.text.slice(from, to), whole);
    return { from, to, stretch };
  }

  /** Reads the text from `from`, a place where a part may start, to its end. */
  partsFrom(from: number, leastPart: number): Part[] {
    const parts: Part[] = [];
    for (let start = from; start < this.text.length || parts.length === 0;) {
      const end = nextPartStart(this.text, start + leastPart, this.generated);
      let part = this.part(start, end);
      // What is left open reads the rest of the text in its own way.
      if (!part.stretch.settled && end < this.text.length)
        part = this.part(start, this.text.length);
      parts.push(part);
      start = part.to;
      if (start >= this.text.length) break;
    }
    return parts;
  }
}

/** Reads the blocks of one text after another, reading again only what changed. */
export class BlockReader {
  private reading: Reading | null = null;
  private parts: Part[] = [];

  /** `leastPart`: the fewest characters in a part but the last. */
  constructor(private readonly leastPart = LEAST_PART) {}

  /** What `readBlocks` answers for `text`. */
  read(text: string): Block[] {
    const earlier = this.reading;
    if (earlier?.text !== text) {
      const reused = earlier && this.reread(earlier, text);
      if (!reused) {
        const reading = new Reading(text);
        this.parts = reading.partsFrom(0, this.leastPart);
        this.reading = reading;
      }
    }
    return this.blocks();
  }

  /** Reads again the parts that the change from `earlier` touches; false when all must be. */
  private reread(earlier: Reading, text: string): boolean {
    const { parts } = this;
    const shared = sharedEnds(earlier.text, text);
    const changeFrom = shared.start;
    const changeTo = earlier.text.length - shared.end;
    const moved = text.length - earlier.text.length;
    const reading = new Reading(text, earlier.titleBefore(changeFrom));
    // The parts that stay were read with the regions that they hold.
    const mapped = earlier.generated.map((region) =>
      region.from > changeTo ? { from: region.from + moved, to: region.to + moved } : region,
    );
    if (JSON.stringify(mapped) !== JSON.stringify(reading.generated)) return false;
    let first = parts.findIndex((part) => part.to >= changeFrom);
    let last = parts.findLastIndex((part) => part.from <= changeTo);
    if (first < 0 || last < first) return false;
    while (first > 0 && !startsPart(text, parts[first].from, reading.generated)) first--;
    const startOf = (index: number) =>
      index < parts.length ? parts[index].from + moved : text.length;
    while (last < parts.length - 1 && !startsPart(text, startOf(last + 1), reading.generated))
      last++;
    const kept = [...parts.slice(0, first), ...parts.slice(last + 1)];
    const stillStarts = kept.every((part, index) => {
      const start = index < first ? part.from : part.from + moved;
      return start === 0 || startsPart(text, start, reading.generated);
    });
    if (!stillStarts) return false;

    // Read from the first part touched, in parts, until one ends settled where a part after the
    // change starts: from there on the text reads as before.
    const read = parts.slice(0, first);
    let resume = last + 1;
    for (let start = parts[first].from; ;) {
      while (resume < parts.length && startOf(resume) <= start) resume++;
      const end = Math.min(
        startOf(resume),
        nextPartStart(text, start + this.leastPart, reading.generated),
      );
      let part = reading.part(start, end);
      // What is left open reads the rest of the text in its own way.
      if (!part.stretch.settled && end < text.length) part = reading.part(start, text.length);
      read.push(part);
      start = part.to;
      if (start >= text.length) break;
      if (resume < parts.length && start === startOf(resume)) {
        for (const kept of parts.slice(resume)) {
          read.push({ ...kept, from: kept.from + moved, to: kept.to + moved });
        }
        break;
      }
    }
    this.parts = read;
    this.reading = reading;
    return true;
  }

  /** The blocks of all parts, in document order. */
  private blocks(): Block[] {
    const { parts } = this;
    const text = this.reading?.text ?? "";
    const documentFrom =
      parts.reduce<number | null>(
        (found, part) =>
          found ??
          (part.stretch.documentFrom === null ? null : part.from + part.stretch.documentFrom),
        null,
      ) ?? 0;
    const blocks: Block[] = [];
    const glossary: BlockItem[] = [];
    const kept = new Set<Block>();
    for (const part of parts) {
      const local = Math.max(0, documentFrom - part.from);
      if (part.runs?.documentFrom !== local) {
        const partText = text.slice(part.from, part.to);
        part.runs = { documentFrom: local, blocks: commentRuns(partText, part.stretch, local) };
      }
      const earlier = part.placed;
      const title = earlier?.title && this.reading?.titleOf();
      const stays =
        earlier?.from === part.from && earlier.runs === part.runs && earlier.title === title;
      const placed = stays ? earlier : (part.placed = this.placed(part, part.runs));
      for (const block of placed.blocks) {
        if (stays) kept.add(block);
        blocks.push(block);
      }
      for (const item of placed.glossary) glossary.push(item);
    }
    return arrange([...blocks, ...readGlossaryRuns(text, glossary)], kept);
  }

  /** The blocks and glossary entries of a part at their places in the text. */
  private placed(part: Part, runs: Runs): Placed {
    // A branch without lines has the position -1, which stays.
    const move = (position: number) => (position < 0 ? position : position + part.from);
    const blocks: Block[] = [];
    let title: string[] | undefined;
    for (const block of part.stretch.blocks) {
      const placed = movedBlock(block, move);
      if (placed.scaffold === "title") placed.args = title = this.reading?.titleOf() ?? placed.args;
      blocks.push(placed);
    }
    for (const block of runs.blocks) blocks.push(movedBlock(block, move));
    const glossary = part.stretch.glossary.map((item) => movedItem(item, move));
    return { from: part.from, runs, title, blocks, glossary };
  }
}
