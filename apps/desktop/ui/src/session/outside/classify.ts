import type { OutsideChange } from "@/bridge/watch";
import type { Move } from "@/latex/references";
import { isInside, mapPath } from "@/latex/scan/paths";
import { isLatex } from "../source-texts.svelte";

/** What a batch of outside changes asks of the session. */
export interface Classification {
  /** Open files that have a new path, in the order they moved. */
  moves: Move[];
  /** Open files to read again. */
  reload: string[];
  /** Open files that were removed. */
  gone: string[];
  /** Sources that changed and are not open. */
  texts: string[];
  /** The list of files changed. */
  structure: boolean;
  bibliography: boolean;
  /** Citations and cross-references need a fresh pass. */
  references: boolean;
  build: boolean;
}

export function classify(
  changes: readonly OutsideChange[],
  openPaths: readonly string[],
  root: string | null,
): Classification {
  const mainPdf = root?.replace(/\.(tex|ltx)$/i, ".pdf");
  const structural = changes.filter((change) => change.kind !== "modified");
  const affectsBuild = ({ path, folder }: OutsideChange) =>
    (folder || path !== mainPdf) && !isInside(path, "research");
  return {
    ...followFiles(changes, openPaths),
    structure: structural.length > 0,
    bibliography: changes.some((change) => change.folder || names(change, /\.bib$/i)),
    references: structural.some((change) => names(change, /\.(tex|ltx|bib)$/i)),
    build: changes.some(affectsBuild),
  };
}

function names({ path, from }: OutsideChange, pattern: RegExp): boolean {
  return pattern.test(path) || pattern.test(from ?? "");
}

function followFiles(changes: readonly OutsideChange[], openPaths: readonly string[]) {
  const open = new Map(openPaths.map((path) => [path, "same" as "same" | "reload" | "gone"]));
  const texts = new Set<string>();
  const moves: Move[] = [];

  const rename = (oldPath: string, newPath: string) => {
    for (const [from, fate] of [...open]) {
      const to = mapPath(from, oldPath, newPath);
      if (to === null) continue;
      if (open.has(to)) {
        // Moved onto another open file, whose buffer may hold edits that must not be dropped.
        open.set(from, "gone").set(to, "reload");
      } else {
        moves.push({ from, to });
        open.set(to, fate).delete(from);
      }
    }
  };

  for (const { kind, path, from, folder } of changes) {
    if (kind === "renamed" && from !== null) rename(from, path);
    if (kind === "removed") {
      for (const file of open.keys()) if (isInside(file, path)) open.set(file, "gone");
      texts.delete(path);
    } else if (open.has(path) && !folder) open.set(path, "reload");
    else if (isLatex(path) && !folder) texts.add(path);
  }

  const withFate = (fate: string) => [...open.keys()].filter((path) => open.get(path) === fate);
  return { moves, reload: withFate("reload"), gone: withFate("gone"), texts: [...texts] };
}
