// Blocks that are runs of like lines rather than one construct.

import { isMarkerLine } from "../generated-regions";
import { skipBlanksBack, skipSpace } from "../scan/characters";
import { lineEnd, startsLine } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { type Block, type BlockItem, newBlock } from "./block";

const SHORTEST_COMMENT_RUN = 3;
const SHORTEST_GLOSSARY_RUN = 2;

function runsOf<T>(entries: readonly T[], follows: (previous: T, next: T) => boolean): T[][] {
  const runs: T[][] = [];
  entries.forEach((entry, index) => {
    if (index > 0 && follows(entries[index - 1], entry)) runs[runs.length - 1].push(entry);
    else runs.push([entry]);
  });
  return runs;
}

export function readCommentRuns(text: string, comments: readonly Range[]): Block[] {
  const lines = comments
    .filter(({ from, to }) => startsLine(text, from) && !isMarkerLine(text.slice(from, to)))
    .map(({ from, to }) => ({ from: skipBlanksBack(text, from), to }));
  return runsOf(lines, (previous, next) => previous.to + 1 === next.from)
    .filter((run) => run.length >= SHORTEST_COMMENT_RUN)
    .map((run) => ({
      ...newBlock("comment", "lines", { from: run[0].from, to: run[run.length - 1].to }),
      simple: true,
      args: [String(run.length)],
    }));
}

/** `entries` are the `\nomenclature` lines of the text; blank lines don't end a run. */
export function readGlossaryRuns(text: string, entries: readonly BlockItem[]): Block[] {
  const endOf = (entry: BlockItem) => lineEnd(text, entry.line);
  return runsOf(entries, (previous, next) => skipSpace(text, endOf(previous)) >= next.line)
    .filter((run) => run.length >= SHORTEST_GLOSSARY_RUN)
    .map((items) => {
      const lines = { from: items[0].line, to: endOf(items[items.length - 1]) };
      return { ...newBlock("acronym", "nomenclature", lines), items };
    });
}
