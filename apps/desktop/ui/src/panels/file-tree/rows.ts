/** Turns the project's files into the flat list of rows that the tree draws. */
import type { FileTreeEntry } from "@/bridge/files";
import { parentFolder } from "@/kit/paths";
import { rowsInView } from "@/kit/rows-in-view";
import { nameOf, withoutExtension } from "@/latex/scan/paths";

export const ROW_HEIGHT = 24;
const ROWS_AROUND_VIEW = 8;
const NAME_TAIL = 5;

interface RowBase {
  key: string;
  depth: number;
  /** The folder that holds the row; empty for the project's own. */
  parent: string;
}

export interface ItemRow extends RowBase, FileTreeEntry {
  kind: "item";
  name: string;
  expanded: boolean;
  /** Among its siblings, from 1. */
  position: number;
  siblings: number;
}

/** Besides items: the note under an empty folder, and the field that names a new entry. */
export type Row = ItemRow | (RowBase & { kind: "empty" | "new" });

/** The entries of each folder, in the order they are shown. */
export type Folders = ReadonlyMap<string, readonly FileTreeEntry[]>;

const collator = new Intl.Collator("en", { numeric: true, sensitivity: "base" });

function compareEntries(a: FileTreeEntry, b: FileTreeEntry): number {
  return (
    Number(b.folder) - Number(a.folder) ||
    collator.compare(a.path, b.path) ||
    (a.path < b.path ? -1 : 1)
  );
}

/** The main file's PDF is left out: the preview shows it. */
export function sortIntoFolders(entries: readonly FileTreeEntry[], root: string | null): Folders {
  const mainPdf = root && /\.tex$/i.test(root) ? `${withoutExtension(root)}.pdf` : null;
  const folders = new Map<string, FileTreeEntry[]>();
  for (const entry of entries.filter(({ path }) => path !== mainPdf).sort(compareEntries)) {
    const parent = parentFolder(entry.path);
    if (!folders.has(parent)) folders.set(parent, []);
    folders.get(parent)?.push(entry);
  }
  return folders;
}

/** `namingIn` is the folder in which a new entry is being named. */
export function visibleRows(
  folders: Folders,
  expanded: ReadonlySet<string>,
  namingIn: string | null,
): Row[] {
  const rows: Row[] = [];
  function addFolder(parent: string, depth: number): void {
    const entries = folders.get(parent) ?? [];
    // No path ends in "/", so these keys are no item's.
    if (parent === namingIn) rows.push({ kind: "new", key: `${parent}/new/`, depth, parent });
    else if (parent && entries.length === 0) {
      rows.push({ kind: "empty", key: `${parent}/`, depth, parent });
    }
    entries.forEach(({ path, folder }, index) => {
      const open = folder && expanded.has(path);
      const place = { depth, parent, position: index + 1, siblings: entries.length };
      rows.push({
        kind: "item",
        key: path,
        path,
        folder,
        name: nameOf(path),
        expanded: open,
        ...place,
      });
      if (open) addFolder(path, depth + 1);
    });
  }
  addFolder("", 0);
  return rows;
}

/** The indexes of the rows worth drawing: those in or near the view, and the `pinned` ones. */
export function drawnIndexes(
  rows: readonly Row[],
  scrollTop: number,
  height: number,
  pinned: (row: Row) => boolean,
): number[] {
  const { first, end } = rowsInView(rows.length, scrollTop, height, ROW_HEIGHT, ROWS_AROUND_VIEW);
  return [...rows.keys()].filter((index) => (index >= first && index < end) || pinned(rows[index]));
}

/** From the innermost outwards, without the project's own folder. */
export function foldersAbove(path: string): string[] {
  const parent = parentFolder(path);
  return parent ? [parent, ...foldersAbove(parent)] : [];
}

/** The folder that a new or dropped file goes into when `row` is its target. */
export function folderAt(row: Row | null | undefined): string {
  return row?.kind === "item" && row.folder ? row.path : (row?.parent ?? "");
}

/** A name as the part that may be cut short and the end that must stay visible. */
export function splitName(name: string): [string, string] {
  const stem = [...withoutExtension(name)];
  const head = stem.slice(0, -NAME_TAIL).join("");
  return [head, name.slice(head.length)];
}
