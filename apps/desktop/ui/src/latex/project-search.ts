/** Searching and replacing across the files of a project, on their texts as given. */
import type { Change } from "./scan/changes";
import { isInvalidSearch, matchesIn, replacementsFor, type SearchSpec } from "./search";

export interface ProjectHit {
  /** The path, ":" and `from`. */
  id: string;
  path: string;
  from: number;
  to: number;
  /** 1-based. */
  line: number;
  before: string;
  match: string;
  after: string;
}

export interface ProjectHitGroup {
  path: string;
  hits: ProjectHit[];
}

export interface ProjectResults {
  groups: ProjectHitGroup[];
  total: number;
  capped: boolean;
  invalid: boolean;
}

/** The edits of one file, and the text they were worked out on. */
export interface FilePlan {
  path: string;
  base: string;
  edits: Required<Change>[];
}

export const NO_RESULTS: ProjectResults = { groups: [], total: 0, capped: false, invalid: false };

export const MOST_HITS = 2000;
const LONGEST_BEFORE = 18;
const LONGEST_AFTER = 80;
const SEARCHED = /\.(?:tex|bib|sty|cls)$/i;

/** Whether a project file takes part in the search. */
export function isSearchedFile(path: string): boolean {
  return SEARCHED.test(path);
}

function lineEnd(text: string, from: number): number {
  const end = text.slice(from).search(/\r?\n|\r/);
  return end === -1 ? text.length : from + end;
}

function shortBefore(text: string): string {
  const trimmed = text.replace(/^[ \t]+/, "");
  if (trimmed.length <= LONGEST_BEFORE) return trimmed;
  const tail = trimmed.slice(-LONGEST_BEFORE);
  const blank = tail.indexOf(" ");
  return `...${blank === -1 ? tail : tail.slice(blank + 1)}`;
}

/** The hit of one match, with its line and the text around it on that line. */
export function hitAt(path: string, text: string, from: number, to: number): ProjectHit {
  const lineStart =
    Math.max(text.lastIndexOf("\n", from - 1), text.lastIndexOf("\r", from - 1)) + 1;
  const line = (text.slice(0, from).match(/\r\n|\r|\n/g)?.length ?? 0) + 1;
  const end = lineEnd(text, from);
  const after = to <= end ? text.slice(to, end) : "";
  return {
    id: `${path}:${from}`,
    path,
    from,
    to,
    line,
    before: shortBefore(text.slice(lineStart, from)),
    match: text.slice(from, Math.min(to, end)) || " ",
    after: after.length > LONGEST_AFTER ? `${after.slice(0, LONGEST_AFTER)}...` : after,
  };
}

/** Every file's hits, in the order of `files`, at most 2,000 in all. */
export function searchProject(
  files: readonly { path: string; text: string }[],
  spec: SearchSpec,
): ProjectResults {
  if (spec.search === "") return NO_RESULTS;
  if (isInvalidSearch(spec)) return { ...NO_RESULTS, invalid: true };
  const groups: ProjectHitGroup[] = [];
  let total = 0;
  for (const { path, text } of files) {
    const { matches, capped } = matchesIn(text, spec, MOST_HITS - total);
    if (matches.length > 0) {
      groups.push({ path, hits: matches.map(({ from, to }) => hitAt(path, text, from, to)) });
      total += matches.length;
    }
    if (capped || total === MOST_HITS) return { groups, total, capped: true, invalid: false };
  }
  return { groups, total, capped: false, invalid: false };
}

/** The replacements of every file that has any. */
export function planReplace(
  files: readonly { path: string; text: string }[],
  spec: SearchSpec,
): FilePlan[] {
  if (spec.search === "" || isInvalidSearch(spec)) return [];
  return files.flatMap(({ path, text }) => {
    const edits = replacementsFor(text, spec);
    return edits.length > 0 ? [{ path, base: text, edits }] : [];
  });
}

/** The plan's edits if the text is still the one it was made from, else those of the text now. */
export function editsFor(plan: FilePlan, text: string, spec: SearchSpec): Required<Change>[] {
  return text === plan.base ? plan.edits : replacementsFor(text, spec);
}

/** "Replace 3 matches in 2 files?" */
export function replaceQuestion(plan: readonly FilePlan[]): string {
  const edits = plan.reduce((sum, file) => sum + file.edits.length, 0);
  const numbers = (n: number, word: string) =>
    `${n.toLocaleString("en-US")} ${n === 1 ? word : `${word}${word === "match" ? "es" : "s"}`}`;
  return `Replace ${numbers(edits, "match")} in ${numbers(plan.length, "file")}?`;
}
