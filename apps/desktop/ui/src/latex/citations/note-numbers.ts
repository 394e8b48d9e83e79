/**
 * The numbers of the footnotes that a notes style makes, counted as TeX counts them: through the
 * main file with every included file read where it stands, starting again at each chapter in a
 * class that numbers footnotes per chapter.
 */
import { readDocumentClass } from "../scan/document";
import { nameSet } from "../scan/characters";
import { firstRangeAfter } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import { noteMentionsIn, type Mention, type Walker } from "./citation-order";

/** What reading a file does to the count: adds `count`, or starts it again and leaves `count`. */
export interface NoteStep {
  restarts: boolean;
  count: number;
}

/** How a document counts its footnotes; plain records, so that an unchanged count compares equal. */
export interface NoteCounting {
  /** Whether each `\chapter` starts the count again. */
  perChapter: boolean;
  /** The footnotes before each file's first reading. */
  before: Readonly<Record<string, number>>;
  /** What each file's first reading does to the count. */
  steps: Readonly<Record<string, NoteStep>>;
}

/** A file read by itself: it counts from 1. */
export const NO_NOTE_COUNTING: NoteCounting = { perChapter: false, before: {}, steps: {} };

/** The classes that make `\chapter` start the footnotes again, as they come with TeX. */
const PER_CHAPTER_CLASSES = nameSet("book report scrbook scrreprt memoir amsbook");

/** Whether the main file's class and preamble number footnotes per chapter. */
export function footnotesPerChapter(main: string): boolean {
  const scanner = new Scanner(main);
  let perChapter = PER_CHAPTER_CLASSES.has(readDocumentClass(scanner)?.name ?? "");
  for (const { name, args } of scanner.commands(["counterwithin", "counterwithout"], "mm")) {
    const [counter, parent] = args.map((argument) => argument.code.trim());
    if (counter === "footnote" && parent === "chapter") perChapter = name === "counterwithin";
  }
  return perChapter;
}

/** Counts the footnotes of a walk through the document (`walkInOrder`); `counting()` tells the result. */
export function noteCounter(perChapter: boolean): Walker & { counting(): NoteCounting } {
  const before: Record<string, number> = {};
  const steps: Record<string, NoteStep> = {};
  const open: { start: number; restarts: boolean }[] = [];
  let count = 0;
  return {
    entered(path) {
      if (!Object.hasOwn(before, path)) before[path] = count;
      open.push({ start: count, restarts: false });
    },
    met(mention) {
      if (mention.note) count++;
      else if (mention.chapter && perChapter) {
        count = 0;
        for (const reading of open) reading.restarts = true;
      }
    },
    left(path) {
      const { start, restarts } = open.pop() ?? { start: count, restarts: false };
      if (!Object.hasOwn(steps, path))
        steps[path] = { restarts, count: restarts ? count : count - start };
    },
    counting: () => ({ perChapter, before, steps }),
  };
}

/**
 * A fast lookup from a position in `text`, the present text of the file `path`, to the number of
 * a footnote that starts there. `counting` tells where the file's count begins and what the files
 * it reads add; paths are resolved from the main file `root`.
 */
export function noteNumbers(
  text: string,
  { path, root, counting }: { path: string; root: string; counting: NoteCounting } = {
    path: "",
    root: "",
    counting: NO_NOTE_COUNTING,
  },
): (position: number) => number {
  const start = Object.hasOwn(counting.before, path) ? counting.before[path] : 0;
  const changes: { from: number; to: number; count: number }[] = [];
  let count = start;
  for (const mention of noteMentionsIn(text, root)) {
    const next = countAfter(count, mention, counting);
    if (next !== count) changes.push({ from: mention.from, to: mention.from + 1, count: next });
    count = next;
  }
  return (position) => {
    const index = firstRangeAfter(changes, position);
    return (index > 0 ? changes[index - 1].count : start) + 1;
  };
}

function countAfter(count: number, mention: Mention, { perChapter, steps }: NoteCounting): number {
  if (mention.note) return count + 1;
  if (mention.chapter) return perChapter ? 0 : count;
  const step = mention.file && Object.hasOwn(steps, mention.file) ? steps[mention.file] : null;
  if (!step) return count;
  return step.restarts ? step.count : count + step.count;
}
