/**
 * Writing a grid's changes back: the text typed in a cell, written through after a pause or at
 * once when the writer moves on, the caption, and every change as one new table for the block.
 */
import { announce } from "@/kit/announce";
import { normaliseCellText } from "@/latex/tables/cell-text";
import { setCaption, setCellContent } from "@/latex/tables/operations";
import type { Table } from "@/latex/tables/table";
import type { Grid, Position } from "./grid";
import { moveTrack, type Track } from "./menus";

const WRITE_THROUGH_DELAY = 450;

const MOVE_REFUSED: Record<Track, string> = {
  row: "Rows with merged cells can't move",
  column: "Columns with merged cells can't move",
};

export class GridWriter {
  #timer: ReturnType<typeof setTimeout> | undefined;
  /** True while the block writes a table, whose update the grid then has drawn already. */
  applying = false;
  /** Writes the cell and the caption as leaving them would, for a close that moves no focus. */
  readonly #handOver = () => {
    // Not drawn: the field keeps its text as typed, a blank at the end too, should the close be
    // called off.
    this.writeThrough(false);
    const caption = this.pendingCaption();
    if (caption) this.apply(caption);
    this.grid.block.pendingEdits?.release(this.#handOver);
  };

  constructor(private readonly grid: Grid) {}

  /** Asks the project to wait, before it closes, for what the grid holds unwritten. */
  hold(): void {
    this.grid.block.pendingEdits?.hold(this.#handOver);
  }

  /** Stops writing; what is still unwritten is written once the editor's update is over. */
  destroy(): void {
    clearTimeout(this.#timer);
    this.grid.block.pendingEdits?.release(this.#handOver);
    const pending = this.#pendingTable() ?? this.pendingCaption();
    const { apply } = this.grid.block;
    // The editor is in the middle of an update: write once it is over.
    if (pending) setTimeout(() => apply(pending));
  }

  /** The table with the edit text written into the focus cell, when that changes anything. */
  #pendingTable(): Table | null {
    const { grid } = this;
    if (grid.mode !== "edit" || !grid.focus || grid.locked) return null;
    const result = setCellContent(grid.table, grid.focus.row, grid.focus.column, grid.editText);
    return result && result !== grid.table ? result : null;
  }

  /** The table with the caption field's text, when that changes anything. */
  pendingCaption(): Table | null {
    const { grid } = this;
    const text = grid.caption.text();
    if (text === null || grid.locked || grid.table.env !== "longtable") return null;
    const result = setCaption(grid.table, text);
    return result && result !== grid.table ? result : null;
  }

  writeThrough(draw = true): void {
    clearTimeout(this.#timer);
    if (!this.pendingCaption()) this.grid.block.pendingEdits?.release(this.#handOver);
    const pending = this.#pendingTable();
    if (!pending) return;
    this.grid.editStart = this.grid.editText;
    this.apply(pending, draw);
  }

  /**
   * Hands a new table to the block; the grid draws whatever it is given back, unless the caller
   * draws it itself right after.
   */
  apply(table: Table, draw = true): boolean {
    const { grid } = this;
    // A table the grid can't read holds none of its rows: written back, it would lose them.
    if (grid.locked) return false;
    this.applying = true;
    let applied: boolean;
    try {
      applied = grid.block.apply(table);
    } finally {
      this.applying = false;
    }
    if (grid.table !== table && applied) grid.table = table;
    grid.followTable();
    if (draw || !applied) grid.view.render();
    return applied;
  }

  scheduleWriteThrough(): void {
    clearTimeout(this.#timer);
    this.hold();
    // A blank typed at the end would be trimmed away under the typist's hands.
    if (normaliseCellText(this.grid.editText) !== this.grid.editText.trim()) return;
    this.#timer = setTimeout(() => this.writeThrough(), WRITE_THROUGH_DELAY);
  }

  /** Runs one change: applies it, moves the focus and tells what happened, or tells the refusal. */
  change(result: Table | null, focus: Position | null, done: string, refused = ""): void {
    const { grid } = this;
    if (!result) {
      if (refused) announce(refused);
      return;
    }
    if (result === grid.table) return;
    const wasEditing = grid.mode === "edit";
    // Drawing a large grid is costly, and the new focus draws it anyway.
    if (!this.apply(result, !focus)) return;
    if (focus) {
      const position = grid.nearest(focus);
      if (wasEditing && !grid.locked) grid.edit(position, "end");
      else grid.select(position);
    }
    announce(done);
  }

  moveTrack(kind: Track, from: number, to: number, focus: Position, done: string): void {
    this.change(moveTrack(this.grid.table, kind, from, to), focus, done, MOVE_REFUSED[kind]);
  }
}
