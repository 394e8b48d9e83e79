// The edits of blocks: the block menu, moves, table edits, list keys and typing shortcuts.

import { blockMenu, type MenuEntry } from "@/latex/block-menu/menu";
import { deleteUnit, duplicateUnit, moveUnit, moveUnitBy } from "@/latex/block-menu/moves";
import { type Operation, runOperation } from "@/latex/block-menu/operations";
import { bodyStart, cutUnits, targetAt, type Unit } from "@/latex/block-menu/units";
import { readBlocks } from "@/latex/blocks/read-blocks";
import {
  enterInItem,
  backspaceInItem,
  indentItem,
  outdentItem,
} from "@/latex/block-edits/list-keys";
import { emphasisShortcut, lineShortcut } from "@/latex/block-edits/markdown-shortcuts";
import { preambleAdditions } from "@/latex/preamble/additions";
import { lineEnd, lineStart } from "@/latex/scan/lines";
import { tablesIn } from "@test/text-readers";
import { lineChanges } from "@/latex/tables/line-changes";
import * as tables from "@/latex/tables/operations";
import { readTable, writeTable, type Table } from "@/latex/tables/table";
import { applied, expect, expectRanges, expectWithin, ink, readAgain, step } from "./checks";
import { LatexLike } from "./latex-like";
import type { Random } from "./random";
import type { Target } from "./targets";

/** The menu's operations for the target, each field filled with something typed. */
function operationsOf(entries: readonly MenuEntry[], random: Random): Operation[] {
  return entries.flatMap((entry): Operation[] => {
    switch (entry.type) {
      case "action":
      case "switch":
        return [entry.op];
      case "submenu":
        return entry.choices.map((choice) => choice.op);
      case "segments":
      case "choices":
        return entry.options.map((choice) => choice.op);
      case "field":
        return [{ kind: entry.field, value: LatexLike.fragment(random) }];
      default:
        return [];
    }
  });
}

function unitsOf(text: string) {
  const blocks = readBlocks(text);
  return { blocks, units: cutUnits(text, blocks, bodyStart(text)) };
}

/** The lines of the unit and the line breaks on either side: what an edit of it may touch. */
function unitReach(text: string, unit: Unit) {
  return {
    from: Math.max(0, lineStart(text, unit.from) - 1),
    to: Math.min(text.length, unit.to + 1),
  };
}

export const blockMenuTarget: Target = {
  name: "block menu",
  run(text, random) {
    const { blocks, units } = unitsOf(text);
    // The starts of blocks and units, spread over the text: places that stay put while a failing
    // text is minimized, unlike random offsets.
    const starts = [...blocks.map((block) => block.from), ...units.map((unit) => unit.from)];
    const every = Math.max(1, Math.ceil(starts.length / 8));
    const places = starts.filter((_, index) => index % every === 0);
    places.push(random.below(text.length + 1));
    for (const place of places) {
      const target = targetAt(text, blocks, units, place);
      if (!target) continue;
      expectRanges(target.unit, text.length);
      const menu = step(`the menu at ${place}`, () =>
        blockMenu(text, target, { tikzVisual: random.chance(0.5), canMoveReferences: true }),
      );
      for (const op of operationsOf(menu.entries, random).slice(0, 40)) {
        step(`${JSON.stringify(op)} at ${place}`, () => {
          const result = runOperation(text, target, op);
          if (!result) return;
          applied(text, result.changes);
          if (op.kind !== "delete")
            expectWithin(result.changes, unitReach(text, target.unit), op.kind);
          const additions = preambleAdditions(text, result);
          readAgain(applied(text, [...(additions ? [additions] : []), ...result.changes]));
        });
      }
    }
  },
};

const sorted = (text: string) => [...text].sort().join("");

export const movesTarget: Target = {
  name: "moves",
  run(text, random) {
    const { units } = unitsOf(text);
    if (units.length === 0) return;
    for (let count = 0; count < 4; count++) {
      const unit = random.pick(units);
      const position = random.chance(0.5)
        ? random.pick(units).from
        : lineStart(text, random.below(text.length + 1));
      step(`moving ${unit.from}..${unit.to} to ${position}`, () => {
        const moved = moveUnit(text, unit, position);
        if (!moved) return;
        const after = applied(text, moved.changes);
        expect(sorted(ink(after)) === sorted(ink(text)), "a move changed the text's characters");
        expect(moved.cursor >= 0 && moved.cursor <= after.length, "the cursor lies outside");
        readAgain(after);
      });
      const cursor = random.between(unit.from, unit.to);
      const direction = random.chance(0.5) ? -1 : 1;
      step(`moving the unit at ${cursor} by ${direction}`, () => {
        const moved = moveUnitBy(text, units, cursor, direction);
        if (moved) readAgain(applied(text, moved.changes));
      });
      step(`duplicating ${unit.from}..${unit.to}`, () => {
        const copy = duplicateUnit(text, unit);
        expectWithin(copy.changes, { from: unit.to, to: unit.to }, "duplicate");
        readAgain(applied(text, copy.changes));
      });
      step(`deleting ${unit.from}..${unit.to}`, () => {
        const { changes } = deleteUnit(text, unit);
        const removed = changes.map(({ from, to = from }) => text.slice(from, to)).join("");
        applied(text, changes);
        expect(
          ink(removed) === ink(text.slice(unit.from, unit.to)),
          "a deletion took more than the unit",
        );
      });
    }
  },
};

function tableEdit(table: Table, random: Random): [string, Table | null] {
  // The grid offers the edits of the cells that it shows, and places between them.
  const rows = table.rows.length;
  const columns = table.spec.columns.length;
  const row = random.between(0, Math.max(0, rows - 1));
  const column = random.between(0, Math.max(0, columns - 1));
  const rectangle = {
    top: row,
    bottom: random.between(row, Math.max(0, rows - 1)),
    left: column,
    right: random.between(column, Math.max(0, columns - 1)),
  };
  // Typed LaTeX that opens an environment it doesn't close makes any table unreadable.
  const typed = LatexLike.fragment(random).replace(/\\(begin|end|verb)(?![a-zA-Z])/g, "");
  const edits: [string, () => Table | null][] = [
    [
      `the cell ${row},${column} set to ${JSON.stringify(typed)}`,
      () => tables.setCellContent(table, row, column, typed),
    ],
    [`a row inserted at ${row}`, () => tables.insertRow(table, row)],
    [`row ${row} deleted`, () => tables.deleteRow(table, row)],
    [`row ${row} moved to ${rectangle.bottom}`, () => tables.moveRow(table, row, rectangle.bottom)],
    [`a column inserted at ${column}`, () => tables.insertColumn(table, column)],
    [`column ${column} deleted`, () => tables.deleteColumn(table, column)],
    [
      `column ${column} moved to ${rectangle.right}`,
      () => tables.moveColumn(table, column, rectangle.right),
    ],
    [
      `column ${column} aligned`,
      () =>
        tables.setColumnAlignment(
          table,
          column,
          random.pick(["left", "center", "right", "paragraph", "fill", "number"]),
          random.chance(0.5) ? "3cm" : null,
        ),
    ],
    [
      `cells ${JSON.stringify(rectangle)} merged`,
      () => tables.mergeCells(table, tables.growRectangle(table, rectangle)),
    ],
    [`cell ${row},${column} split`, () => tables.splitCell(table, row, column)],
    [`cells ${JSON.stringify(rectangle)} cleared`, () => tables.clearCells(table, rectangle)],
    [
      `cells pasted at ${row},${column}`,
      () => tables.pasteCells(table, row, column, [[typed, "b"], ["c"]]),
    ],
    ["the header rule switched", () => tables.setHeaderRule(table, random.chance(0.5))],
    [
      "the rule style changed",
      () => tables.setRuleStyle(table, random.pick(["booktabs", "lines", "none"])),
    ],
    [`the caption set to ${JSON.stringify(typed)}`, () => tables.setCaption(table, typed)],
  ];
  // Without a cell, only what adds one or changes the whole table is offered.
  const offered = rows > 0 && columns > 0 ? edits : edits.slice(-3).concat([edits[1], edits[4]]);
  const [what, edit] = random.pick(offered);
  return [what, step(what, edit)];
}

export const tablesTarget: Target = {
  name: "table edits",
  run(text, random) {
    for (const { from, source } of tablesIn(text)) {
      const table = step(`reading the table at ${from}`, () => readTable(source));
      // The grid locks a table that it can't edit safely.
      if (!table || table.readOnly !== null) continue;
      let next: Table = table;
      const done: string[] = [];
      for (let count = random.between(1, 4); count > 0; count--) {
        const [what, edited] = tableEdit(next, random);
        done.push(what);
        if (edited) next = edited;
      }
      step(`the table at ${from} after ${done.join(", ")}`, () => {
        const written = writeTable(next);
        const after = applied(text, lineChanges(from, source, written));
        expect(
          after === text.slice(0, from) + written + text.slice(from + source.length),
          "the changes do more than write the table",
        );
        expect(readTable(written) !== null, "the written table reads as none");
        readAgain(after);
      });
    }
  },
};

export const listKeysTarget: Target = {
  name: "list keys",
  run(text, random) {
    const blocks = readBlocks(text);
    const items = blocks.flatMap((block) => (block.family === "list" ? block.items : []));
    for (let count = 0; count < 4; count++) {
      const item = items.length > 0 && random.chance(0.7) ? random.pick(items) : null;
      const position = item
        ? random.pick([item.content, item.line, item.content + 1])
        : random.below(text.length + 1);
      for (const [key, edit] of [
        ["Enter", enterInItem],
        ["Backspace", backspaceInItem],
        ["Tab", indentItem],
        ["Shift-Tab", outdentItem],
      ] as const) {
        step(`${key} at ${position}`, () => {
          const result = edit(text, blocks, position);
          if (!result) return;
          const after = applied(text, [result]);
          expect(
            result.cursor >= 0 && result.cursor <= after.length,
            "the cursor lies outside the text",
          );
          readAgain(after);
        });
      }
    }
  },
};

export const shortcutsTarget: Target = {
  name: "typing shortcuts",
  run(text, random) {
    const start = lineStart(text, random.below(text.length + 1));
    const line = text.slice(start, lineEnd(text, start));
    const column = random.between(0, line.length);
    step(`a line shortcut at ${column}`, () => {
      const rewrite = lineShortcut(line, column, random.chance(0.5));
      if (!rewrite) return;
      const after = applied(line, [rewrite]);
      expect(
        rewrite.cursor >= 0 && rewrite.cursor <= rewrite.insert.length,
        "the cursor lies outside the insertion",
      );
      readAgain(after);
    });
    const before = text.slice(Math.max(0, start + column - 200), start + column);
    step("an emphasis shortcut", () => {
      const rewrite = emphasisShortcut(before, random.pick(["*", "_", "**", "`", "~~"]));
      if (rewrite) expectRanges(rewrite, before.length);
    });
  },
};
