import { SECTION_LEVEL, type FileScan, type Heading } from "./file-scan";
import { resolveInclude } from "./include-target";

export interface Place {
  path: string;
  /** Starts at 1. */
  line: number;
}

export interface OutlineEntry extends Heading {
  path: string;
  /** The include commands that lead to the entry, and last the entry itself. */
  trail: Place[];
  /** Whether it is the first entry of an included file. */
  first: boolean;
}

export interface Outline {
  /** In reading order. */
  entries: OutlineEntry[];
  /** For each visited file, in order, how many entries come before it. */
  starts: Map<string, number>;
}

export interface OutlineSource {
  /** The main file, from whose folder includes are resolved. */
  root: string | null;
  /** Null for a file that cannot be read or is switched off. */
  scan(path: string): FileScan | null;
}

/** The headings and matter of `start` and of all it includes, each file once. */
export function buildOutline(start: string, source: OutlineSource): Outline {
  const entries: OutlineEntry[] = [];
  const starts = new Map<string, number>();

  function visit(path: string, trail: Place[]): void {
    const scan = starts.has(path) ? null : source.scan(path);
    if (!scan) return;
    starts.set(path, entries.length);
    let first = trail.length > 0;
    const items = [...scan.headings, ...scan.matter, ...scan.includes];
    for (const item of items.sort((a, b) => a.line - b.line)) {
      const here = [...trail, { path, line: item.line }];
      if ("target" in item) {
        const included = resolveInclude(item.target, source.root);
        if (included) visit(included, here);
      } else {
        entries.push({ ...item, path, trail: here, first });
        first = false;
      }
    }
  }

  visit(start, []);
  const top = entries.reduce((level, entry) => Math.min(level, entry.level), SECTION_LEVEL);
  for (const entry of entries) if (entry.matter) entry.level = top;
  return { entries, starts };
}

/** The index of the entry under which `cursor` stands; -1 before the first. */
export function currentEntry({ entries, starts }: Outline, cursor: Place): number {
  const reached = ({ trail }: OutlineEntry) =>
    trail.some(
      ({ path, line }, step) =>
        path === cursor.path &&
        (line < cursor.line || (line === cursor.line && step === trail.length - 1)),
    );
  const index = entries.findLastIndex(reached);
  return index >= 0 ? index : (starts.get(cursor.path) ?? 0) - 1;
}
