import { indexAfterKey } from "@/kit/list-keys";
import type { FileTree } from "./file-tree.svelte";
import type { ItemRow } from "./rows";

const TYPE_AHEAD_MS = 700;

/** The keyboard in the file tree. */
export class TreeKeys {
  readonly #tree: FileTree;
  #search = "";
  #searchedAt = -Infinity;

  constructor(tree: FileTree) {
    this.#tree = tree;
  }

  /** Answers whether the key, pressed on `row`, means something here. */
  press(event: KeyboardEvent, row: ItemRow): boolean {
    const { key, ctrlKey, metaKey, altKey, timeStamp } = event;
    if (timeStamp - this.#searchedAt > TYPE_AHEAD_MS) this.#search = "";
    if (ctrlKey || metaKey || altKey) {
      const trashes = !altKey && (key === "Delete" || key === "Backspace");
      if (trashes) void this.#tree.trash(row);
      return trashes;
    }
    if (key === "F2") this.#tree.startRenaming(row);
    else if (key === "Enter" || (key === " " && this.#search === "")) this.#tree.activate(row);
    else if (key === "ArrowRight") this.#stepIn(row);
    else if (key === "ArrowLeft") this.#stepOut(row);
    else if ([...key].length === 1) this.#typeAhead(key, timeStamp, row);
    else return this.#walk(key, row);
    return true;
  }

  #walk(key: string, row: ItemRow): boolean {
    const { items } = this.#tree;
    const index = items.indexOf(row);
    const next = indexAfterKey(key, index, items.length);
    if (next === null) return false;
    const wraps = key === "ArrowDown" ? next < index : key === "ArrowUp" && next > index;
    if (!wraps) this.#tree.focus(items[next].path);
    return true;
  }

  #stepIn({ path, folder, expanded }: ItemRow): void {
    if (expanded) this.#tree.focus(this.#tree.items.find((item) => item.parent === path)?.path);
    else if (folder) this.#tree.setExpanded(path, true);
  }

  #stepOut({ path, parent, expanded }: ItemRow): void {
    if (expanded) this.#tree.setExpanded(path, false);
    else if (parent) this.#tree.focus(parent);
  }

  #typeAhead(character: string, time: number, row: ItemRow): void {
    const { items } = this.#tree;
    const start = items.indexOf(row) + (this.#search === "" ? 1 : 0);
    this.#search += character.toLowerCase();
    this.#searchedAt = time;
    const match = [...items.slice(start), ...items.slice(0, start)].find(({ name }) =>
      name.toLowerCase().startsWith(this.#search),
    );
    this.#tree.focus(match?.path);
  }
}
