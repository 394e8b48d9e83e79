/**
 * The keys of a grid, in the field of the cell being edited and in the hidden field of a range,
 * and the moves they make from cell to cell and out of the table.
 */
import { clearCells, isParagraphColumn } from "@/latex/tables/operations";
import type { Grid, Position } from "./grid";
import { addRow, runAction } from "./grid-actions";
import { tableAction } from "./keymap";

/** Runs the table keymap's action of `event`, the first thing every field of the grid does. */
function keymapAction(grid: Grid, event: KeyboardEvent): boolean {
  const action = tableAction(event);
  if (!action) return false;
  event.preventDefault();
  runAction(grid, action);
  return true;
}

/** A key in the field of the cell being edited. */
export function editKey(grid: Grid, event: KeyboardEvent): void {
  if (event.isComposing || keymapAction(grid, event)) return;
  const field = grid.view.field;
  const { key, shiftKey: shift, ctrlKey: ctrl, metaKey: meta, altKey: alt } = event;
  const start = field.selectionStart;
  const end = field.selectionEnd;
  const length = field.value.length;
  if (event.code === "Tab" || key === "Tab") {
    event.preventDefault();
    tab(grid, shift);
    return;
  }
  if (key === "Enter") {
    event.preventDefault();
    if (ctrl) runAction(grid, shift ? "insert-row-above" : "insert-row-below");
    else if (shift && grid.focus && isParagraphColumn(grid.table, grid.focus.column)) {
      field.setRangeText("\\newline ", start, end, "end");
      field.dispatchEvent(new Event("input"));
    } else down(grid);
    return;
  }
  if (key === "Escape") {
    event.preventDefault();
    leave(grid, "down");
    return;
  }
  if (ctrl && !alt && !shift && key.toLowerCase() === "a") {
    if (start === 0 && end === length) {
      event.preventDefault();
      selectAll(grid);
    }
    return;
  }
  const singleLine =
    !field.value.includes("\n") &&
    field.scrollHeight - field.clientHeight <= 2 &&
    field.offsetHeight < 40;
  const atStart = start === 0 && end === 0;
  const atEnd = start === length && end === length;
  const edge =
    (key === "ArrowLeft" && atStart) ||
    (key === "ArrowRight" && atEnd) ||
    (key === "ArrowUp" && (singleLine || atStart)) ||
    (key === "ArrowDown" && (singleLine || atEnd));
  if (edge && !ctrl && !alt && !meta) {
    event.preventDefault();
    move(grid, key, shift);
    return;
  }
  // A shortcut of the window (saving, switching file or mode) must find the text written.
  if (ctrl || meta || alt) grid.writer.writeThrough();
}

/** A key in the hidden field that holds a range's text. */
export function rangeKey(grid: Grid, event: KeyboardEvent): void {
  if (keymapAction(grid, event)) return;
  const { key, shiftKey: shift, ctrlKey: ctrl, metaKey: meta, altKey: alt } = event;
  const range = grid.range();
  const several = range !== null && (range.bottom > range.top || range.right > range.left);
  if (key.startsWith("Arrow")) {
    event.preventDefault();
    if (several && !shift && grid.focus) grid.select(grid.focus);
    else move(grid, key, shift && !grid.locked);
  } else if (event.code === "Tab" || key === "Tab") {
    event.preventDefault();
    tab(grid, shift);
  } else if ((key === "Enter" || key === "F2") && grid.focus) {
    event.preventDefault();
    if (!grid.locked) grid.edit(grid.focus, "end");
  } else if (key === "Escape") {
    event.preventDefault();
    leave(grid, "down");
  } else if ((key === "Backspace" || key === "Delete") && range && !grid.locked) {
    event.preventDefault();
    grid.writer.change(clearCells(grid.table, range), grid.focus, "Cleared the cells");
    if (grid.focus) grid.select(grid.focus, grid.corner);
  } else if (ctrl && !alt && key.toLowerCase() === "a") {
    event.preventDefault();
    selectAll(grid);
  } else if (key.length === 1 && !ctrl && !meta && !alt && grid.focus && !grid.locked) {
    event.preventDefault();
    grid.edit(grid.focus, "end", key);
    grid.writer.scheduleWriteThrough();
  }
}

function anchors(grid: Grid): Position[] {
  const found: Position[] = [];
  grid.table.rows.forEach((row, rowIndex) =>
    row.cells.forEach((cell, column) => cell && found.push({ row: rowIndex, column })),
  );
  return found;
}

/** The next or previous cell in reading order; past the last a new row, before the first the toolbar. */
function tab(grid: Grid, back: boolean): void {
  const focus = grid.focus;
  if (!focus) return;
  const all = anchors(grid);
  const index = all.findIndex(({ row, column }) => row === focus.row && column === focus.column);
  const next = all[index + (back ? -1 : 1)];
  if (next) {
    if (grid.locked) grid.select(next);
    else grid.edit(next, "all");
    grid.sticky = next.column;
  } else if (back) grid.toolbar.focus();
  else if (!grid.locked) addRow(grid);
}

/** The cell below in the sticky column; below the last row, a new row. */
function down(grid: Grid): void {
  if (!grid.focus) return;
  const cell = grid.cellAt(grid.focus);
  const below = grid.focus.row + (cell?.rowspan ?? 1);
  if (below < grid.table.rows.length) grid.edit({ row: below, column: grid.sticky }, "end");
  else addRow(grid);
}

function move(grid: Grid, key: string, extend: boolean): void {
  const moving = grid.focus;
  if (!moving) return;
  const cell = grid.cellAt(moving);
  let target: Position;
  switch (key) {
    case "ArrowLeft":
      if (moving.column === 0) return;
      target = { row: moving.row, column: moving.column - 1 };
      break;
    case "ArrowRight": {
      const right = moving.column + (cell?.colspan ?? 1);
      if (right >= grid.table.spec.columns.length) return;
      target = { row: moving.row, column: right };
      break;
    }
    case "ArrowUp":
      if (moving.row === 0) {
        const field = grid.caption.field;
        if (field && !grid.locked) {
          grid.writer.writeThrough();
          field.focus();
        } else leave(grid, "up");
        return;
      }
      target = { row: moving.row - 1, column: grid.sticky };
      break;
    default: {
      const below = moving.row + (cell?.rowspan ?? 1);
      if (below >= grid.table.rows.length) {
        leave(grid, "down");
        return;
      }
      target = { row: below, column: grid.sticky };
    }
  }
  const position = grid.nearest(target);
  if (key === "ArrowLeft" || key === "ArrowRight") grid.sticky = position.column;
  if (extend) grid.select(position, grid.corner ?? grid.focus);
  else if (grid.mode === "range" || grid.locked) grid.select(position);
  else return grid.edit(position, key === "ArrowRight" ? "start" : "end");
  // The moved focus shows, also in a long table.
  grid.view.showFocus();
}

function selectAll(grid: Grid): void {
  const { rows, spec } = grid.table;
  if (rows.length === 0) return;
  grid.select({ row: rows.length - 1, column: spec.columns.length - 1 }, { row: 0, column: 0 });
}

function leave(grid: Grid, direction: "up" | "down"): void {
  grid.writer.writeThrough();
  grid.mode = "none";
  grid.focus = grid.corner = null;
  grid.block.leave(direction);
}
