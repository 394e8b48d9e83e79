import type { PreambleNeeds } from "../edit-result";
import type { Change } from "../scan/changes";
import { skipBlanks } from "../scan/characters";
import { runsInto } from "../scan/joining";
import { findBeginDocument } from "../scan/document";
import { lineEnd, lineStart } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { findCommands } from "../scan/scanner";
import { setupLines, type CheatEntry } from "./entry";

/** Text to insert, cut around the part that ends up selected. */
export type Snippet = [before: string, selected: string, after: string];

export interface Insertion {
  change: Required<Change>;
  /** In the changed text. */
  selection: Range;
}

const PLACEHOLDER = /\$\{([^}]*)\}/g;

const NEEDS_OWN_LINES =
  /^%|\n|\\begin\{|\\\[|\$\$|\\(?:part|chapter|(?:sub){0,2}section|paragraph|item|caption|label|includegraphics|newpage|clearpage)(?![a-zA-Z])/;

/** What the entry inserts: placeholders hold their default text, and the first is selected. */
export function snippetOf({ template, code }: CheatEntry): Snippet {
  const text = (template ?? code).replaceAll("\t", "  ");
  const [before, selected = "", ...rest] = text.split(PLACEHOLDER);
  return [before, selected, rest.join("")];
}

export function needsOf(entry: CheatEntry): PreambleNeeds {
  return { packages: entry.packages, setup: setupLines(entry).map((text) => ({ text })) };
}

export function fitsInCell(snippet: Snippet): boolean {
  return !NEEDS_OWN_LINES.test(snippet.join("").trim());
}

function replace({ from, to }: Range, [before, selected, after]: Snippet): Insertion {
  const start = from + before.length;
  return {
    change: { from, to, insert: before + selected + after },
    selection: { from: start, to: start + selected.length },
  };
}

/** Replaces `range`, with the snippet's later lines indented like the line that it starts on. */
export function insertAt(text: string, range: Range, snippet: Snippet): Insertion {
  const start = lineStart(text, range.from);
  const indent = text.slice(start, Math.min(skipBlanks(text, start), range.from));
  const [before, selected, after] = snippet.map((part) => part.replace(/\n(?!\n)/g, `\n${indent}`));
  const gap = runsInto(snippet.join(""), text.slice(range.to, range.to + 1)) ? " " : "";
  return replace(range, [before, selected, after + gap]);
}

/** `insertAt` for the main file, where a cursor in the preamble stands for the end of the body. */
export function insertInMainFile(text: string, range: Range, snippet: Snippet): Insertion {
  const begin = findBeginDocument(text);
  const bodyStart = begin ? lineEnd(text, begin.to) : 0;
  if (range.from >= bodyStart) return insertAt(text, range, snippet);

  const end = findCommands(text, "end", "m").findLast(
    ({ from, args }) => from > bodyStart && args[0].code.trim() === "document",
  );
  const place = end ? lineStart(text, end.from) : text.length;
  const bodyIsEmpty = end && !text.slice(bodyStart, place).trim();
  const [before, selected, after] = snippet;
  const opening = bodyIsEmpty ? "" : "\n";
  return replace({ from: place, to: place }, [opening + before, selected, `${after}\n`]);
}
