import { diffLines } from "@/kit/line-diff";

export interface StableChunk {
  kind: "stable";
  lines: string[];
}

export interface ConflictChunk {
  kind: "conflict";
  id: number;
  /** Null when there is no common ancestor. */
  base: string[] | null;
  ours: string[];
  theirs: string[];
}

export type Chunk = StableChunk | ConflictChunk;

export interface MergeResult {
  chunks: Chunk[];
  conflicts: number;
  /** Regions that only one side changed. */
  autoMerged: number;
  trailingNewline: boolean;
}

const MATCH_LIMITS = { maxLines: 50_000, maxEdits: 20_000 };

/** Splits at "\n" only, so that each side keeps its own line endings. */
export function mergeLines(text: string): string[] {
  if (text === "") return [];
  const lines = text.split("\n");
  if (lines.at(-1) === "") lines.pop();
  return lines;
}

/** For each line of `a`, the index of the equal line of `b` that the differ kept; null past its limits. */
function matching(a: readonly string[], b: readonly string[]): (number | null)[] | null {
  // The prefix keeps every line, the empty ones too, a line of its own for the differ.
  const prefixed = (lines: readonly string[]) => lines.map((line) => `\u0001${line}`);
  const rows = diffLines(prefixed(a), prefixed(b), MATCH_LIMITS);
  if (!rows) return null;
  const matches = Array<number | null>(a.length).fill(null);
  for (const row of rows) {
    if (row.kind === "same" && row.oldLine !== null && row.newLine !== null) {
      matches[row.oldLine - 1] = row.newLine - 1;
    }
  }
  return matches;
}

function equal(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((line, index) => line === b[index]);
}

class Builder {
  readonly chunks: Chunk[] = [];
  conflicts = 0;
  autoMerged = 0;

  stable(lines: readonly string[]): void {
    if (lines.length === 0) return;
    const last = this.chunks.at(-1);
    if (last?.kind === "stable") last.lines.push(...lines);
    else this.chunks.push({ kind: "stable", lines: [...lines] });
  }

  region(base: string[] | null, ours: string[], theirs: string[]): void {
    if (ours.length === 0 && theirs.length === 0 && (base === null || base.length === 0)) return;
    if (equal(ours, theirs)) return this.stable(ours);
    if (base && equal(ours, base)) {
      this.autoMerged++;
      return this.stable(theirs);
    }
    if (base && equal(theirs, base)) {
      this.autoMerged++;
      return this.stable(ours);
    }
    this.chunks.push({ kind: "conflict", id: this.conflicts++, base, ours, theirs });
  }
}

/** Combines what only one side changed; the rest becomes conflicts, in file order. */
export function mergeThree(base: string, ours: string, theirs: string): MergeResult {
  const [b, o, t] = [mergeLines(base), mergeLines(ours), mergeLines(theirs)];
  const builder = new Builder();
  const toOurs = matching(b, o);
  const toTheirs = matching(b, t);
  let [e, f, p] = [0, 0, 0];
  if (toOurs && toTheirs) {
    for (let line = 0; line < b.length; line++) {
      const [mine, incoming] = [toOurs[line], toTheirs[line]];
      if (mine === null || incoming === null || mine < f || incoming < p) continue;
      builder.region(b.slice(e, line), o.slice(f, mine), t.slice(p, incoming));
      builder.stable([b[line]]);
      [e, f, p] = [line + 1, mine + 1, incoming + 1];
    }
  }
  builder.region(b.slice(e), o.slice(f), t.slice(p));
  return finish(builder, ours, theirs);
}

/** Both sides added the file: only lines that both have are taken as they are. */
export function mergeTwo(ours: string, theirs: string): MergeResult {
  const [o, t] = [mergeLines(ours), mergeLines(theirs)];
  const builder = new Builder();
  const matches = matching(o, t);
  let [f, p] = [0, 0];
  if (matches) {
    for (let line = 0; line < o.length; line++) {
      const incoming = matches[line];
      if (incoming === null || incoming < p) continue;
      builder.region(null, o.slice(f, line), t.slice(p, incoming));
      builder.stable([o[line]]);
      [f, p] = [line + 1, incoming + 1];
    }
  }
  builder.region(null, o.slice(f), t.slice(p));
  return finish(builder, ours, theirs);
}

function finish(builder: Builder, ours: string, theirs: string): MergeResult {
  const { chunks, conflicts, autoMerged } = builder;
  const trailingNewline = (ours === "" ? theirs : ours).endsWith("\n");
  return { chunks, conflicts, autoMerged, trailingNewline };
}

export type Resolution =
  | { kind: "ours" }
  | { kind: "theirs" }
  | { kind: "oursFirst" }
  | { kind: "theirsFirst" }
  | { kind: "edit"; lines: string[] };

export function resolvedLines(chunk: ConflictChunk, resolution: Resolution): string[] {
  switch (resolution.kind) {
    case "ours":
      return chunk.ours;
    case "theirs":
      return chunk.theirs;
    case "oursFirst":
      return [...chunk.ours, ...chunk.theirs];
    case "theirsFirst":
      return [...chunk.theirs, ...chunk.ours];
    case "edit":
      return resolution.lines;
  }
}

/** The merged file once every conflict has a resolution; null while one is open. */
export function resultText(
  merge: MergeResult,
  resolutions: ReadonlyMap<number, Resolution>,
): string | null {
  const lines: string[] = [];
  for (const chunk of merge.chunks) {
    if (chunk.kind === "stable") {
      lines.push(...chunk.lines);
      continue;
    }
    const resolution = resolutions.get(chunk.id);
    if (!resolution) return null;
    lines.push(...resolvedLines(chunk, resolution));
  }
  if (lines.length === 0) return "";
  return lines.join("\n") + (merge.trailingNewline ? "\n" : "");
}
