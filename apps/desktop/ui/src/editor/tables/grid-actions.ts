/**
 * The table actions of a grid, as the keys, the toolbar and the menus ask for them: each one new
 * table from the table operations, the focus it leaves, and what is announced.
 */
import { announce } from "@/kit/announce";
import {
  canMerge,
  deleteColumn,
  deleteRow,
  insertColumn,
  insertRow,
  mergeCells,
  setHeaderRule,
  setRuleStyle,
  splitCell,
} from "@/latex/tables/operations";
import { headerRule, type RuleStyle, type Table } from "@/latex/tables/table";
import type { Grid } from "./grid";
import type { TableAction } from "./keymap";

/** Each rule style: its button, the button's title, and what choosing it announces. */
export const RULE_STYLES: [RuleStyle, string, string, string][] = [
  [
    "booktabs",
    "Booktabs",
    "Booktabs rules: \\toprule, \\midrule, \\bottomrule",
    "Switched to booktabs rules",
  ],
  ["lines", "Lines", "Plain \\hline rules", "Switched to lines"],
  ["none", "None", "No rules, as for a form or a layout table", "Removed the rules"],
];

export function runAction(grid: Grid, action: TableAction): void {
  const { writer } = grid;
  if (action === "undo" || action === "redo") {
    writer.writeThrough();
    if (action === "undo") grid.block.undo();
    else grid.block.redo();
    return;
  }
  if (action === "toolbar") {
    grid.toolbar.focus();
    return;
  }
  if (grid.locked) return;
  writer.writeThrough();
  // The rows and columns an action works on: the range's, else the focus cell's.
  const acted = grid.range();
  if (!acted || !grid.focus) return;
  const table = grid.table;
  const focus = grid.focus;
  const rows = table.rows.length;
  const columns = table.spec.columns.length;
  switch (action) {
    case "insert-row-above":
      return writer.change(
        insertRow(table, acted.top),
        { row: acted.top, column: 0 },
        "Inserted a row above",
      );
    case "insert-row-below":
      return writer.change(
        insertRow(table, acted.bottom + 1),
        { row: acted.bottom + 1, column: 0 },
        "Inserted a row below",
      );
    case "insert-column-left":
      return writer.change(
        insertColumn(table, acted.left),
        { row: focus.row, column: acted.left },
        "Inserted a column on the left",
      );
    case "insert-column-right":
      return writer.change(
        insertColumn(table, acted.right + 1),
        { row: focus.row, column: acted.right + 1 },
        "Inserted a column on the right",
      );
    case "delete-row": {
      const all = acted.top === 0 && acted.bottom === rows - 1;
      let result: Table | null = table;
      for (let row = acted.bottom; row >= acted.top && result; row--)
        result = deleteRow(result, row);
      const refused = all ? "A table needs at least one row" : "This row is part of merged cells";
      const sentence = acted.bottom > acted.top ? "Deleted rows" : "Deleted the row";
      return writer.change(result, { row: acted.top, column: focus.column }, sentence, refused);
    }
    case "delete-column": {
      let result: Table | null = table;
      for (let column = acted.right; column >= acted.left && result; column--)
        result = deleteColumn(result, column);
      const sentence = acted.right > acted.left ? "Deleted columns" : "Deleted the column";
      return writer.change(
        result,
        { row: focus.row, column: acted.left },
        sentence,
        "A table needs at least one column",
      );
    }
    case "move-row-up":
    case "move-row-down": {
      const up = action === "move-row-up";
      const to = acted.top + (up ? -1 : 1);
      if (to < 0 || to >= rows) return;
      const sentence = up ? "Moved the row up" : "Moved the row down";
      return writer.moveTrack("row", acted.top, to, { row: to, column: focus.column }, sentence);
    }
    case "move-column-left":
    case "move-column-right": {
      const left = action === "move-column-left";
      const to = acted.left + (left ? -1 : 1);
      if (to < 0 || to >= columns) return;
      const sentence = left ? "Moved the column left" : "Moved the column right";
      return writer.moveTrack("column", acted.left, to, { row: focus.row, column: to }, sentence);
    }
    case "merge": {
      const several = acted.bottom > acted.top || acted.right > acted.left;
      if (grid.mode === "range" && several && canMerge(table, acted)) {
        return writer.change(
          mergeCells(table, acted),
          { row: acted.top, column: acted.left },
          "Merged the cells",
        );
      }
      return writer.change(splitCell(table, focus.row, focus.column), focus, "Split the cell");
    }
    case "row-menu":
      return grid.menus.open("row", focus.row, grid.view.gripElement("row", focus.row));
    case "column-menu":
      return grid.menus.open("column", focus.column, grid.view.gripElement("column", focus.column));
  }
}

/** Adds a row at the end and edits its first cell. */
export function addRow(grid: Grid): void {
  if (grid.locked) return;
  grid.writer.writeThrough();
  const index = grid.table.rows.length;
  const result = insertRow(grid.table, index);
  if (!result || !grid.writer.apply(result)) return;
  grid.edit({ row: index, column: 0 }, "all");
  announce("Added a row");
}

/** Adds a column at the end and edits its cell in the first row. */
export function addColumn(grid: Grid): void {
  if (grid.locked) return;
  grid.writer.writeThrough();
  const index = grid.table.spec.columns.length;
  const result = insertColumn(grid.table, index);
  if (!result || !grid.writer.apply(result)) return;
  grid.edit({ row: 0, column: index }, "all");
  announce("Added a column");
}

/** Switches the rule under the first row, or sets the rule style. */
export function setRules(grid: Grid, change: "header" | RuleStyle): void {
  grid.writer.writeThrough();
  if (change === "header") {
    const on = !headerRule(grid.table);
    const result = setHeaderRule(grid.table, on);
    if (result && result !== grid.table && grid.writer.apply(result)) {
      announce(on ? "Added a header rule" : "Removed the header rule");
    }
    return;
  }
  const result = setRuleStyle(grid.table, change);
  if (result !== grid.table && grid.writer.apply(result)) {
    announce(RULE_STYLES.find(([name]) => name === change)![3]);
  }
}
