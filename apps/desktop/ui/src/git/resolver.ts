import type { GitConflict } from "@/bridge/git";
import { count } from "@/kit/format";
import {
  mergeThree,
  mergeTwo,
  type MergeResult,
  type Resolution,
  type StableChunk,
} from "./line-merge";

export const RESOLUTION_LABELS: Record<Resolution["kind"], string> = {
  ours: "Kept yours",
  theirs: "Kept incoming",
  oursFirst: "Kept both, yours first",
  theirsFirst: "Kept both, incoming first",
  edit: "Edited by hand",
};

/** The keys 1 to 4 of the conflicts view. */
export const KEYED_RESOLUTIONS: Record<string, Resolution> = {
  "1": { kind: "ours" },
  "2": { kind: "theirs" },
  "3": { kind: "oursFirst" },
  "4": { kind: "theirsFirst" },
};

/** Whether the file can be merged line by line; else the user keeps one side. */
export function mergesByLines(conflict: GitConflict): boolean {
  const { kind, ours, theirs } = conflict;
  return ours !== null && theirs !== null && (kind === "text" || kind === "bothAdded");
}

export function lineMerge(conflict: GitConflict): MergeResult | null {
  if (!mergesByLines(conflict) || conflict.ours === null || conflict.theirs === null) return null;
  const { base, ours, theirs } = conflict;
  return base === null ? mergeTwo(ours, theirs) : mergeThree(base, ours, theirs);
}

const MARKER_START = /^<{7}( |$)/m;
const MARKER_END = /^>{7}( |$)/m;

/** Whether the text still holds Git's conflict markers, a start before an end. */
export function hasConflictMarkers(text: string): boolean {
  const start = MARKER_START.exec(text);
  return start !== null && MARKER_END.test(text.slice(start.index + start[0].length));
}

/** How much of a stable chunk the conflicts view shows around the conflicts. */
export type ContextPart = { kind: "lines"; lines: string[] } | { kind: "gap"; count: number };

const CONTEXT = 3;

export function contextParts(chunk: StableChunk, first: boolean, last: boolean): ContextPart[] {
  const { lines } = chunk;
  const parts: ContextPart[] = [];
  const add = (part: ContextPart) => {
    if (part.kind === "gap" ? part.count > 0 : part.lines.length > 0) parts.push(part);
  };
  if (first && last) {
    add({ kind: "gap", count: lines.length });
  } else if (first) {
    add({ kind: "gap", count: Math.max(0, lines.length - CONTEXT) });
    add({ kind: "lines", lines: lines.slice(-CONTEXT) });
  } else if (last) {
    add({ kind: "lines", lines: lines.slice(0, CONTEXT) });
    add({ kind: "gap", count: Math.max(0, lines.length - CONTEXT) });
  } else if (lines.length <= 2 * CONTEXT) {
    add({ kind: "lines", lines });
  } else {
    add({ kind: "lines", lines: lines.slice(0, CONTEXT) });
    add({ kind: "gap", count: lines.length - 2 * CONTEXT });
    add({ kind: "lines", lines: lines.slice(-CONTEXT) });
  }
  return parts;
}

export function gapText(lines: number): string {
  return count(lines, "unchanged line");
}

/** The line under the title of the resolver. */
export function resolverSubtitle(merge: MergeResult | null, resolved: number): string {
  if (merge === null) return "Choose which version of this file to keep.";
  if (merge.conflicts === 0) return "The two versions don't overlap anymore. Orvu combined them.";
  const { autoMerged } = merge;
  const combined =
    autoMerged === 0
      ? ""
      : autoMerged === 1
        ? ", 1 other change was combined automatically"
        : `, ${autoMerged} other changes were combined automatically`;
  return `${resolved} of ${merge.conflicts} resolved${combined}.`;
}

/** The heading of the card for a file that isn't merged by lines. */
export function choiceHeading(conflict: GitConflict, theirsName: string): string {
  // A file that isn't text comes without either side's text, though both sides have it.
  if (conflict.kind === "deletedByUs") {
    return conflict.theirs === null
      ? "Both sides removed or renamed this file"
      : `You deleted this file, but ${theirsName} changed it`;
  }
  if (conflict.kind === "deletedByThem")
    return `${theirsName} deleted this file, but you changed it`;
  return "Both sides changed this file, and it isn't text";
}

/** The next open conflict after `from`, wrapping around; `from` itself when none is left. */
export function nextOpen(conflicts: number, from: number, isOpen: (id: number) => boolean): number {
  for (let step = 1; step <= conflicts; step++) {
    const id = (from + step) % conflicts;
    if (isOpen(id)) return id;
  }
  return from;
}

/** The rows of the edit box: its lines plus one, from 4 to 16. */
export function editRows(text: string): number {
  return Math.min(16, Math.max(4, text.split("\n").length + 1));
}
