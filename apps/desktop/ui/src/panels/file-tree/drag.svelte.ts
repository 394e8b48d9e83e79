import { isDroppedFolder } from "@/bridge/drops";
import { parentFolder } from "@/kit/paths";
import { isInside } from "@/latex/scan/paths";
import type { FileTree } from "./file-tree.svelte";
import { folderAt, ROW_HEIGHT, type ItemRow, type Row } from "./rows";

const PATH_TYPE = "application/x-orvu-path";
const EXPAND_AFTER_MS = 600;
const SCROLL_EDGE = 32;
const SCROLL_STEP = 10;

export function canMoveInto(path: string, folder: string): boolean {
  return !isInside(folder, path) && folder !== parentFolder(path);
}

/** Rows dragged within the tree, and files dragged in from outside. */
export class TreeDrag {
  /** The path of the row being dragged. */
  source = $state<string | null>(null);
  /** The folder that a drop would go into; empty for the project's own. */
  target = $state<string | null>(null);
  readonly #tree: FileTree;
  #resting: { path: string; timer: ReturnType<typeof setTimeout> } | null = null;

  constructor(tree: FileTree) {
    this.#tree = tree;
  }

  /** The rows of the target folder, itself included; null when there is none or it is the project. */
  get targetRows(): { first: number; count: number } | null {
    const { target } = this;
    if (!target) return null;
    const within = this.#tree.rows.map((row) => isInside(folderAt(row), target));
    return { first: within.indexOf(true), count: within.filter(Boolean).length };
  }

  start({ dataTransfer }: DragEvent, { path }: ItemRow): void {
    if (!dataTransfer) return;
    this.source = path;
    dataTransfer.effectAllowed = "move";
    dataTransfer.setData(PATH_TYPE, path);
    dataTransfer.setData("text/plain", path);
  }

  over(event: DragEvent, scroller: HTMLElement): void {
    const { dataTransfer, clientY } = event;
    if (!dataTransfer || (this.source === null && !dataTransfer.types.includes("Files"))) return;
    const { top, bottom } = scroller.getBoundingClientRect();
    if (clientY < top + SCROLL_EDGE) scroller.scrollTop -= SCROLL_STEP;
    if (clientY > bottom - SCROLL_EDGE) scroller.scrollTop += SCROLL_STEP;
    const row = this.#rowAt(event, scroller);
    this.#restOn(row);
    this.target = this.#dropFolder(row);
    if (this.target === null) return;
    event.preventDefault();
    dataTransfer.dropEffect = this.source === null ? "copy" : "move";
  }

  async drop(event: DragEvent, scroller: HTMLElement): Promise<void> {
    const { source } = this;
    const folder = this.#dropFolder(this.#rowAt(event, scroller));
    const dropped = [...(event.dataTransfer?.files ?? [])];
    this.end();
    if (folder === null || (source === null && dropped.length === 0)) return;
    event.preventDefault();
    if (source !== null) return this.#tree.moveInto(source, folder);
    const files = dropped.filter((file) => !isDroppedFolder(file));
    const folderNames = dropped.filter(isDroppedFolder).map(({ name }) => name);
    await this.#tree.import(folder, files, folderNames);
  }

  leave(): void {
    this.target = null;
    this.#restOn(undefined);
  }

  end(): void {
    this.source = null;
    this.leave();
  }

  #rowAt({ clientY }: DragEvent, scroller: HTMLElement): Row | undefined {
    const y = clientY - scroller.getBoundingClientRect().top + scroller.scrollTop;
    return this.#tree.rows[Math.floor(y / ROW_HEIGHT)];
  }

  #dropFolder(row: Row | undefined): string | null {
    const folder = folderAt(row);
    return this.source === null || canMoveInto(this.source, folder) ? folder : null;
  }

  /** A closed folder opens when the pointer stays on it. */
  #restOn(row: Row | undefined): void {
    const path = row?.kind === "item" && row.folder && !row.expanded ? row.path : undefined;
    if (path === this.#resting?.path) return;
    clearTimeout(this.#resting?.timer);
    this.#resting = path
      ? { path, timer: setTimeout(() => this.#tree.setExpanded(path, true), EXPAND_AFTER_MS) }
      : null;
  }
}
