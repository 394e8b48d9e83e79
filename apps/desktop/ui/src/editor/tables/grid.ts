/**
 * The grid in which a LaTeX table is edited like a spreadsheet. Every change is one new table
 * value from the table operations, handed to the block, which writes it into the document.
 *
 * This class holds what the grid's parts share, its focus and modes, and wires the parts to the
 * page: drawing (grid-dom), writing back (grid-writeback), keys (grid-keys), actions
 * (grid-actions), the clipboard (clipboard), grips and their menus (grid-menus), pressing cells
 * (grid-pointer), the toolbar (grid-toolbar) and a long table's caption (grid-caption).
 */
import { growRectangle, type Rectangle } from "@/latex/tables/operations";
import type { MacroLookup } from "@/latex/tables/pieces";
import { cellOwner, type Table } from "@/latex/tables/table";
import type { PendingEdits } from "../pending-edits";
import type { CellHandle } from "./cell-binding";
import { copyCells, pasteInto } from "./clipboard";
import { runAction } from "./grid-actions";
import { GridCaption } from "./grid-caption";
import { GridView } from "./grid-dom";
import { editKey, rangeKey } from "./grid-keys";
import { GripMenus } from "./grid-menus";
import { CellPointer } from "./grid-pointer";
import { GridToolbar } from "./grid-toolbar";
import { GridWriter } from "./grid-writeback";

/** What the grid is given by the table block that holds it. */
export interface TableBlock {
  table: Table;
  centered: boolean;
  /** Writes a new table into the document; false when the table is no longer where it was. */
  apply(table: Table): boolean;
  editAsText(): void;
  leave(direction: "up" | "down"): void;
  /** Puts the editor's cursor on the table. */
  activate(): void;
  undo(): void;
  redo(): void;
  renderMath(latex: string, bold: boolean): Node;
  macros: MacroLookup;
  /** Lets the editor's insertions act on the cell being edited; null unbinds this grid's cell. */
  bindCell(handle: CellHandle | null, owner?: CellHandle): void;
  /** Where the grid waits, while it holds typed text, to be asked for it before the project closes. */
  pendingEdits?: PendingEdits;
}

export type Target = number | "first" | "last";

export interface GridHandle {
  update(block: TableBlock): void;
  /** Edits the cell (selects it when locked); false for an empty table. */
  focus(target: { row: Target; column: Target }): boolean;
  destroy(): void;
}

export interface Position {
  row: number;
  column: number;
}

type Mode = "none" | "edit" | "range";

/** Where the caret was when the focus left the grid or went to its toolbar. */
interface Remembered {
  position: Position;
  start: number;
  end: number;
  /** The edit text as it was, or null when a range was selected. */
  text: string | null;
}

export class Grid {
  block: TableBlock;
  table: Table;
  /** The focus cell's anchor, and the other corner of a range. */
  focus: Position | null = null;
  corner: Position | null = null;
  mode: Mode = "none";
  editText = "";
  /** The cell's content when editing began, or when the edit text was last written. */
  editStart = "";
  /** The column that Up and Down return to. */
  sticky = 0;
  hasFocus = false;
  destroyed = false;
  remembered: Remembered | null = null;
  readonly caption = new GridCaption(this);
  readonly toolbar = new GridToolbar(this);
  readonly view: GridView;
  readonly writer = new GridWriter(this);
  readonly menus = new GripMenus(this);
  readonly #pointer = new CellPointer(this);
  /** What the editor's insertions act on while a cell is edited. */
  readonly #cell: CellHandle = {
    // A cell left for a dialog stays bound, and is edited again where its caret was.
    alive: () =>
      !this.destroyed &&
      this.view.root.isConnected &&
      (this.mode === "edit" || typeof this.remembered?.text === "string"),
    selection: () => {
      if (this.mode === "edit") {
        return { from: this.view.field.selectionStart, to: this.view.field.selectionEnd };
      }
      return { from: this.remembered?.start ?? 0, to: this.remembered?.end ?? 0 };
    },
    replace: (from, to, text, caret) => {
      if (this.mode !== "edit") this.returnToCells();
      const field = this.view.field;
      field.setSelectionRange(from, to);
      // Typed in, so that the field's undo and the grid's write-through follow as for a key.
      document.execCommand("insertText", false, text);
      field.setSelectionRange(from + caret, from + caret);
    },
    content: () => (this.mode === "edit" ? this.view.field.value : (this.remembered?.text ?? "")),
    focus: () => (this.mode === "edit" ? this.view.field.focus() : this.returnToCells()),
  };
  readonly #onMouseUp = () => this.#pointer.release();

  constructor(host: HTMLElement, block: TableBlock) {
    this.block = block;
    this.table = block.table;
    this.view = new GridView(this);
    this.#wire();
    host.append(this.view.root);
    this.view.render();
  }

  get locked(): boolean {
    return this.table.readOnly !== null;
  }

  // ---- Updates from the block ----

  update(block: TableBlock): void {
    this.block = block;
    if (block.table === this.table) return;
    this.table = block.table;
    if (this.writer.applying) return;
    this.followTable();
    this.view.render();
  }

  /** After a change from outside, the focus and corner move to their nearest anchors. */
  followTable(): void {
    if (this.table.rows.length === 0) {
      this.focus = this.corner = null;
      this.mode = "none";
      return;
    }
    if (this.focus) this.focus = this.nearest(this.focus);
    if (this.corner) this.corner = this.nearest(this.corner);
    if (this.mode === "edit" && this.focus && this.editText === this.editStart) {
      this.editText = this.editStart = this.cellAt(this.focus)?.content ?? "";
    }
  }

  /** The anchor of the cell that covers a position clamped into the table. */
  nearest({ row, column }: Position): Position {
    const clamped = {
      row: Math.max(0, Math.min(row, this.table.rows.length - 1)),
      column: Math.max(0, Math.min(column, this.table.spec.columns.length - 1)),
    };
    return cellOwner(this.table, clamped.row, clamped.column) ?? clamped;
  }

  cellAt({ row, column }: Position) {
    return this.table.rows[row]?.cells[column] ?? null;
  }

  focusCell(target: { row: Target; column: Target }): boolean {
    const { rows, spec } = this.table;
    if (rows.length === 0) return false;
    const resolve = (value: Target, count: number) =>
      value === "first" ? 0 : value === "last" ? count - 1 : value;
    const position = this.nearest({
      row: resolve(target.row, rows.length),
      column: resolve(target.column, spec.columns.length),
    });
    this.sticky = position.column;
    if (this.locked) this.select(position);
    else this.edit(position, "all");
    return true;
  }

  destroy(): void {
    this.destroyed = true;
    this.block.bindCell(null, this.#cell);
    this.writer.destroy();
    this.menus.close(false);
    window.removeEventListener("mouseup", this.#onMouseUp);
    window.removeEventListener("scroll", this.view.onView, { capture: true });
    window.removeEventListener("resize", this.view.onView);
    this.view.destroy();
  }

  // ---- Modes ----

  edit(position: Position, caret: "start" | "end" | "all", text?: string): void {
    if (this.locked) return this.select(position);
    if (this.mode === "edit" && this.focus) this.writer.writeThrough(false);
    this.focus = this.nearest(position);
    this.corner = null;
    this.mode = "edit";
    const content = this.cellAt(this.focus)?.content ?? "";
    this.editStart = content;
    this.editText = text ?? content;
    this.view.render();
    const { field, editBox } = this.view;
    field.focus({ preventScroll: true });
    this.block.bindCell(this.#cell);
    const end = field.value.length;
    if (caret === "all") field.setSelectionRange(0, end);
    else if (caret === "start") field.setSelectionRange(0, 0);
    else field.setSelectionRange(end, end);
    editBox.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }

  select(position: Position, corner: Position | null = null): void {
    if (this.mode === "edit") this.writer.writeThrough(false);
    this.focus = this.nearest(position);
    this.corner = corner && this.nearest(corner);
    this.mode = "range";
    this.view.render();
    this.view.rangeField.focus({ preventScroll: true });
    this.view.rangeField.select();
  }

  /** The selected rectangle, grown until no merged cell crosses its edge; the focus cell's alone outside range mode. */
  range(): Rectangle | null {
    if (!this.focus) return null;
    const corner = this.mode === "range" && this.corner ? this.corner : this.focus;
    const focusCell = this.cellAt(this.focus);
    return growRectangle(this.table, {
      top: Math.min(corner.row, this.focus.row),
      left: Math.min(corner.column, this.focus.column),
      bottom: Math.max(corner.row, this.focus.row + (focusCell?.rowspan ?? 1) - 1),
      right: Math.max(corner.column, this.focus.column + (focusCell?.colspan ?? 1) - 1),
    });
  }

  isSplittable(): boolean {
    const cell = this.focus && this.cellAt(this.focus);
    return !!cell && (cell.rowspan > 1 || cell.colspan > 1);
  }

  /** Once the focus has left the grid and its menu: remembers the caret, writes and ends the mode. */
  checkFocus(): void {
    if (this.destroyed || this.view.rendering) return;
    const active = document.activeElement;
    if (this.view.root.contains(active) || this.menus.contains(active)) return;
    if (!this.hasFocus) return;
    this.hasFocus = false;
    if (this.focus) {
      const field = this.mode === "edit" ? this.view.field : null;
      const end = this.editText.length;
      this.remembered = {
        position: this.focus,
        start: field?.selectionStart ?? end,
        end: field?.selectionEnd ?? end,
        text: this.mode === "edit" ? this.editText : null,
      };
    }
    this.writer.writeThrough();
    if (!this.menus.isAnyOpen) this.mode = "none";
    this.view.render();
  }

  /** Back from the toolbar or a menu to where the caret was. */
  returnToCells(): void {
    const remembered = this.remembered;
    const position = remembered?.position ?? this.focus ?? { row: 0, column: 0 };
    if (this.table.rows.length === 0) return;
    if (this.locked || this.mode === "range") return this.select(position, this.corner);
    this.edit(position, "end", remembered?.text ?? undefined);
    if (remembered) this.view.field.setSelectionRange(remembered.start, remembered.end);
  }

  // ---- Events ----

  #wire(): void {
    const { field, rangeField, cells, root, onView } = this.view;
    field.addEventListener("input", () => {
      this.editText = field.value;
      this.view.fitField();
      this.writer.scheduleWriteThrough();
    });
    field.addEventListener("keydown", (event) => editKey(this, event));
    field.addEventListener("beforeinput", (event) => {
      if (event.inputType === "historyUndo" || event.inputType === "historyRedo") {
        event.preventDefault();
        runAction(this, event.inputType === "historyUndo" ? "undo" : "redo");
      }
    });
    field.addEventListener("paste", (event) => pasteInto(this, event));
    rangeField.addEventListener("keydown", (event) => rangeKey(this, event));
    rangeField.addEventListener("copy", (event) => copyCells(this, event, false));
    rangeField.addEventListener("cut", (event) => copyCells(this, event, true));
    rangeField.addEventListener("paste", (event) => pasteInto(this, event));
    rangeField.addEventListener("beforeinput", (event) => event.preventDefault());
    root.addEventListener("focusin", () => {
      if (this.hasFocus) return;
      this.hasFocus = true;
      this.block.activate();
      if (!this.view.rendering) this.view.render();
    });
    root.addEventListener("focusout", () => {
      if (this.view.rendering) return;
      setTimeout(() => this.checkFocus());
    });
    cells.addEventListener("mousedown", (event) => this.#pointer.press(event));
    cells.addEventListener("mouseover", (event) => this.#pointer.drag(event));
    window.addEventListener("mouseup", this.#onMouseUp);
    // A scroll anywhere may bring other rows of a long table into view.
    window.addEventListener("scroll", onView, { capture: true, passive: true });
    window.addEventListener("resize", onView);
  }
}

/** Mounts the grid of `block` into `host`. */
export function mountGrid(host: HTMLElement, block: TableBlock): GridHandle {
  const grid = new Grid(host, block);
  return {
    update: (next) => grid.update(next),
    focus: (target) => grid.focusCell(target),
    destroy: () => grid.destroy(),
  };
}
