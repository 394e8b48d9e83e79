/**
 * Changes of a table: each answers a new table, the same table when nothing changes, or null
 * when the change is refused. No operation edits text; the result is written by `writeTable`.
 */
import { normaliseCellText } from "./cell-text";
import { changeColumn, columnLetter, type Alignment } from "./columns";
import {
  cellOwner,
  emptyCell,
  ruleStyle,
  type Cell,
  type GapItem,
  type RawItem,
  type RuleItem,
  type RuleName,
  type RuleStyle,
  type Table,
} from "./table";
import { writeColumns } from "./columns";

export interface Rectangle {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

function copyCell(cell: Cell | null): Cell | null {
  if (!cell) return null;
  return {
    ...cell,
    placeholders: [...cell.placeholders],
    multirow: cell.multirow && { ...cell.multirow },
  };
}

/** A deep copy marked to be written. */
function copy(table: Table): Table {
  return {
    ...table,
    spec: {
      columns: table.spec.columns.map((column) => ({ ...column })),
      separators: [...table.spec.separators],
    },
    rows: table.rows.map((row) => ({ ...row, cells: row.cells.map(copyCell) })),
    gaps: table.gaps.map((gap) => gap.map((item) => ({ ...item }))),
    dirty: true,
  };
}

function touched(cell: Cell): Cell {
  cell.raw = null;
  cell.absent = false;
  return cell;
}

/** Whether every position belongs to exactly one cell and each cell carries its placeholders. */
export function isSound(table: Table): boolean {
  const width = table.spec.columns.length;
  const height = table.rows.length;
  const owner: (number | null)[][] = table.rows.map(() => new Array(width).fill(null));
  let id = 0;
  for (const [top, row] of table.rows.entries()) {
    if (row.cells.length !== width) return false;
    for (const [left, cell] of row.cells.entries()) {
      if (!cell) continue;
      id++;
      const { rowspan, colspan } = cell;
      if (rowspan < 1 || colspan < 1 || top + rowspan > height || left + colspan > width)
        return false;
      if (cell.placeholders.length !== rowspan - 1) return false;
      for (let r = top; r < top + rowspan; r++) {
        for (let c = left; c < left + colspan; c++) {
          if (owner[r][c] !== null) return false;
          if ((r !== top || c !== left) && table.rows[r].cells[c] !== null) return false;
          owner[r][c] = id;
        }
      }
    }
  }
  return owner.every((row) => row.every((cell) => cell !== null));
}

function checked(table: Table): Table | null {
  return isSound(table) ? table : null;
}

/** The placeholder that `cell` writes into a row it covers. */
function placeholderFor(cell: Cell, old = ""): string {
  if (cell.colspan === 1) return old && !old.startsWith("\\multicolumn") ? old : "";
  const spec = /^\\multicolumn\{\d+\}\{([^}]*)\}/.exec(old)?.[1] ?? cell.columnSpec ?? "c";
  return `\\multicolumn{${cell.colspan}}{${spec}}{}`;
}

function remakePlaceholders(cell: Cell): void {
  cell.placeholders = cell.placeholders.map((old) =>
    cell.colspan > 1 || old.startsWith("\\multicolumn") ? placeholderFor(cell, old) : old,
  );
}

export function setCellContent(
  table: Table,
  row: number,
  column: number,
  text: string,
): Table | null {
  const cell = table.rows[row]?.cells[column];
  if (!cell) return null;
  const content = normaliseCellText(text);
  if (content === cell.content && (!cell.absent || content === "")) return table;
  const result = copy(table);
  const target = touched(result.rows[row].cells[column]!);
  target.content = content;
  return result;
}

function newRow(width: number): Table["rows"][number] {
  return { cells: Array.from({ length: width }, emptyCell), prefix: "", end: "\\\\", comment: "" };
}

export function insertRow(table: Table, index: number): Table | null {
  if (index < 0 || index > table.rows.length) return null;
  const result = copy(table);
  const width = result.spec.columns.length;
  const row = newRow(width);
  if (index > 0 && index < result.rows.length) {
    const grown = new Set<Cell>();
    for (let column = 0; column < width; column++) {
      const owner = cellOwner(result, index - 1, column);
      const cell = owner && result.rows[owner.row].cells[owner.column];
      if (!owner || !cell || owner.row + cell.rowspan <= index) continue;
      row.cells[column] = null;
      if (grown.has(cell)) continue;
      grown.add(cell);
      cell.rowspan++;
      cell.raw = null;
      cell.placeholders.splice(
        index - owner.row - 1,
        0,
        placeholderFor(cell, cell.placeholders[0]),
      );
    }
  }
  const last = result.rows[result.rows.length - 1];
  if (index === result.rows.length && last && !last.end) last.end = "\\\\";
  result.rows.splice(index, 0, row);
  if (index === table.rows.length) result.gaps.splice(index, 0, []);
  else result.gaps.splice(index + 1, 0, []);
  return checked(result);
}

const WEIGHT: Partial<Record<RuleName, number>> = {
  toprule: 2,
  bottomrule: 2,
  midrule: 1,
  hline: 1,
};

function joinGaps(first: GapItem[], second: GapItem[]): GapItem[] {
  const end = first[first.length - 1];
  const start = second[0];
  if (end?.kind === "rule" && start?.kind === "rule" && WEIGHT[end.name] && WEIGHT[start.name]) {
    const keepFirst = WEIGHT[end.name]! >= WEIGHT[start.name]!;
    return keepFirst ? [...first, ...second.slice(1)] : [...first.slice(0, -1), ...second];
  }
  return [...first, ...second];
}

export function deleteRow(table: Table, index: number): Table | null {
  if (table.rows.length < 2 || index < 0 || index >= table.rows.length) return null;
  const result = copy(table);
  const width = result.spec.columns.length;
  const shrunk = new Set<Cell>();
  const next = result.rows[index + 1];
  for (let column = 0; column < width; column++) {
    const cell = result.rows[index].cells[column];
    if (cell && cell.rowspan > 1) {
      const moved = touched(cell);
      moved.rowspan--;
      moved.placeholders.shift();
      if (moved.rowspan === 1) moved.multirow = null;
      next.cells[column] = moved;
      continue;
    }
    if (cell) continue;
    const owner = cellOwner(result, index, column);
    const covering = owner && result.rows[owner.row].cells[owner.column];
    if (!owner || !covering || owner.row === index || shrunk.has(covering)) continue;
    shrunk.add(covering);
    covering.rowspan--;
    covering.raw = null;
    covering.placeholders.splice(index - owner.row - 1, 1);
    if (covering.rowspan === 1) covering.multirow = null;
  }
  result.rows.splice(index, 1);
  const joined = joinGaps(result.gaps[index], result.gaps[index + 1]);
  result.gaps.splice(index, 2, joined);
  return checked(result);
}

function spansRows(table: Table, row: number): boolean {
  return table.spec.columns.some((_, column) => {
    const owner = cellOwner(table, row, column);
    return owner !== null && table.rows[owner.row].cells[owner.column]!.rowspan > 1;
  });
}

export function moveRow(table: Table, from: number, to: number): Table | null {
  const count = table.rows.length;
  if (from === to || from < 0 || to < 0 || from >= count || to >= count) return null;
  if (spansRows(table, from)) return null;
  const result = copy(table);
  const [row] = result.rows.splice(from, 1);
  result.rows.splice(to, 0, row);
  result.rows.forEach((each, index) => {
    if (index < result.rows.length - 1 && !each.end) each.end = "\\\\";
  });
  return checked(result);
}

/** Maps the column ranges of partial rules; `map` gives a column's new 1-based place or null. */
function remapRules(table: Table, map: (column: number) => number | null): void {
  table.gaps = table.gaps.map((gap) =>
    gap.filter((item) => {
      if (item.kind !== "rule" || (item.name !== "cline" && item.name !== "cmidrule")) return true;
      const mapped: number[] = [];
      for (let column = item.from; column <= item.to; column++) {
        const place = map(column);
        if (place !== null) mapped.push(place);
      }
      if (mapped.length === 0) return false;
      const [from, to] = [Math.min(...mapped), Math.max(...mapped)];
      if (from !== item.from || to !== item.to) item.raw = null;
      item.from = from;
      item.to = to;
      return true;
    }),
  );
}

export function insertColumn(table: Table, index: number): Table | null {
  const width = table.spec.columns.length;
  if (index < 0 || index > width) return null;
  const result = copy(table);
  const { columns, separators } = result.spec;
  const column = { ...columns[Math.max(0, index - 1)] };
  let separator = "";
  if (index > 0 && index < width) separator = separators[index];
  else if (width > 1) separator = separators[1];
  else if (separators[0] === separators[width] && /^\|+$/.test(separators[0]))
    separator = separators[0];
  columns.splice(index, 0, column);
  if (index === 0) separators.splice(1, 0, separator);
  else separators.splice(index, 0, separator);
  result.specDirty = true;
  for (const [rowIndex, row] of result.rows.entries()) {
    if (index > 0 && index < width) {
      const owner = cellOwner(result, rowIndex, index);
      const cell = owner && result.rows[owner.row].cells[owner.column];
      if (owner && cell && owner.column < index) {
        if (owner.row === rowIndex) {
          cell.colspan++;
          cell.raw = null;
          remakePlaceholders(cell);
        }
        row.cells.splice(index, 0, null);
        continue;
      }
    }
    const fresh = emptyCell();
    const left = row.cells[index - 1];
    fresh.absent = index > 0 && left?.absent === true;
    row.cells.splice(index, 0, fresh);
  }
  remapRules(result, (place) => (place - 1 >= index ? place + 1 : place));
  return checked(result);
}

export function deleteColumn(table: Table, index: number): Table | null {
  const width = table.spec.columns.length;
  if (width < 2 || index < 0 || index >= width) return null;
  const result = copy(table);
  const narrowed = new Set<Cell>();
  for (const [rowIndex, row] of result.rows.entries()) {
    const cell = row.cells[index];
    if (cell && cell.colspan > 1) {
      touched(cell).colspan--;
      remakePlaceholders(cell);
      row.cells[index + 1] = cell;
    } else if (!cell) {
      const owner = cellOwner(result, rowIndex, index);
      const covering = owner && result.rows[owner.row].cells[owner.column];
      if (owner && covering && owner.column < index && !narrowed.has(covering)) {
        narrowed.add(covering);
        covering.colspan--;
        covering.raw = null;
        remakePlaceholders(covering);
      }
    }
  }
  for (const row of result.rows) row.cells.splice(index, 1);
  result.spec.columns.splice(index, 1);
  result.spec.separators.splice(index === 0 ? 1 : index, 1);
  result.specDirty = true;
  remapRules(result, (place) =>
    place - 1 === index ? null : place - 1 > index ? place - 1 : place,
  );
  return checked(result);
}

function spansColumns(table: Table, column: number): boolean {
  return table.rows.some((_, row) => {
    const owner = cellOwner(table, row, column);
    return owner !== null && table.rows[owner.row].cells[owner.column]!.colspan > 1;
  });
}

export function moveColumn(table: Table, from: number, to: number): Table | null {
  const width = table.spec.columns.length;
  if (from === to || from < 0 || to < 0 || from >= width || to >= width) return null;
  if (spansColumns(table, from)) return null;
  const result = copy(table);
  const order = [...Array(width).keys()];
  order.splice(to, 0, ...order.splice(from, 1));
  const permute = <Item>(items: Item[]) => order.map((old) => items[old]);
  result.spec.columns = permute(result.spec.columns);
  for (const row of result.rows) {
    row.cells = permute(row.cells);
    let seenPresent = false;
    for (let column = width - 1; column >= 0; column--) {
      const cell = row.cells[column];
      if (cell && !cell.absent) seenPresent = true;
      else if (cell && seenPresent) cell.absent = false;
    }
  }
  remapRules(result, (place) => order.indexOf(place - 1) + 1);
  result.specDirty = true;
  return checked(result);
}

export function setColumnAlignment(
  table: Table,
  column: number,
  alignment: Alignment,
  width?: string | null,
): Table | null {
  const old = table.spec.columns[column];
  if (!old) return null;
  const changed = changeColumn(old, alignment, width);
  if (changed.raw === old.raw) return table;
  const result = copy(table);
  result.spec.columns[column] = changed;
  result.specDirty = true;
  return writeColumns(result.spec) === writeColumns(table.spec) ? table : result;
}

function normalised({ top, bottom, left, right }: Rectangle): Rectangle {
  return {
    top: Math.min(top, bottom),
    bottom: Math.max(top, bottom),
    left: Math.min(left, right),
    right: Math.max(left, right),
  };
}

/** The rectangle grown until no merged cell crosses its edge. */
export function growRectangle(table: Table, rectangle: Rectangle): Rectangle {
  const grown = normalised(rectangle);
  grown.bottom = Math.min(grown.bottom, table.rows.length - 1);
  grown.right = Math.min(grown.right, table.spec.columns.length - 1);
  for (let pass = 0; pass < 32; pass++) {
    let changed = false;
    for (let row = grown.top; row <= grown.bottom; row++) {
      for (let column = grown.left; column <= grown.right; column++) {
        const owner = cellOwner(table, row, column);
        const cell = owner && table.rows[owner.row].cells[owner.column];
        if (!owner || !cell) continue;
        const extent = {
          top: Math.min(grown.top, owner.row),
          left: Math.min(grown.left, owner.column),
          bottom: Math.max(grown.bottom, owner.row + cell.rowspan - 1),
          right: Math.max(grown.right, owner.column + cell.colspan - 1),
        };
        if (
          extent.top !== grown.top ||
          extent.left !== grown.left ||
          extent.bottom !== grown.bottom ||
          extent.right !== grown.right
        ) {
          Object.assign(grown, extent);
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
  return grown;
}

function cellsIn(table: Table, { top, bottom, left, right }: Rectangle): Cell[] {
  const cells: Cell[] = [];
  for (let row = top; row <= bottom; row++) {
    for (let column = left; column <= right; column++) {
      const cell = table.rows[row]?.cells[column];
      if (cell) cells.push(cell);
    }
  }
  return cells;
}

export function canMerge(table: Table, rectangle: Rectangle): boolean {
  return cellsIn(table, growRectangle(table, rectangle)).length >= 2;
}

export function isMerged(table: Table, row: number, column: number): boolean {
  const owner = cellOwner(table, row, column);
  const cell = owner && table.rows[owner.row].cells[owner.column];
  return !!cell && (cell.rowspan > 1 || cell.colspan > 1);
}

function bars(separator: string | undefined): string {
  return (separator ?? "").replace(/[@!]\{[^}]*\}/g, "").replace(/[^|]/g, "");
}

export function mergeCells(table: Table, rectangle: Rectangle): Table | null {
  const area = growRectangle(table, rectangle);
  if (cellsIn(table, area).length < 2) return null;
  const result = copy(table);
  const topLeft = result.rows[area.top].cells[area.left]!;
  const contents: string[] = [];
  for (let row = area.top; row <= area.bottom; row++) {
    for (let column = area.left; column <= area.right; column++) {
      const cell = result.rows[row].cells[column];
      const content = cell?.content.trim();
      if (content) contents.push(content);
      result.rows[row].cells[column] = null;
    }
  }
  const width = area.right - area.left + 1;
  const height = area.bottom - area.top + 1;
  const merged = emptyCell();
  merged.content = contents.join(" ");
  merged.colspan = width;
  merged.rowspan = height;
  const { separators, columns } = result.spec;
  merged.columnSpec =
    width > 1
      ? (area.left === 0 ? bars(separators[0]) : "") +
        columnLetter(columns[area.left]) +
        bars(separators[area.right + 1])
      : topLeft.columnSpec;
  if (height > 1) merged.multirow = topLeft.multirow ?? { vpos: "", options: "{*}" };
  merged.placeholders = Array.from({ length: height - 1 }, () => placeholderFor(merged));
  result.rows[area.top].cells[area.left] = merged;
  return checked(result);
}

export function splitCell(table: Table, row: number, column: number): Table | null {
  const owner = cellOwner(table, row, column);
  const cell = owner && table.rows[owner.row].cells[owner.column];
  if (!owner || !cell || (cell.rowspan === 1 && cell.colspan === 1)) return null;
  const result = copy(table);
  for (let r = owner.row; r < owner.row + cell.rowspan; r++) {
    for (let c = owner.column; c < owner.column + cell.colspan; c++) {
      result.rows[r].cells[c] = emptyCell();
    }
  }
  const kept = result.rows[owner.row].cells[owner.column]!;
  kept.content = cell.content;
  if (cell.colspan === 1) kept.columnSpec = cell.columnSpec;
  return checked(result);
}

export function clearCells(table: Table, rectangle: Rectangle): Table {
  const area = normalised(rectangle);
  const full = cellsIn(table, area).some((cell) => cell.content !== "");
  if (!full) return table;
  const result = copy(table);
  for (const cell of cellsIn(result, area)) {
    if (cell.content !== "") touched(cell).content = "";
  }
  return result;
}

export function cellsText(table: Table, rectangle: Rectangle): string {
  const { top, bottom, left, right } = normalised(rectangle);
  const lines: string[] = [];
  for (let row = top; row <= bottom; row++) {
    const texts: string[] = [];
    for (let column = left; column <= right; column++) {
      texts.push(table.rows[row]?.cells[column]?.content ?? "");
    }
    lines.push(texts.join("\t"));
  }
  return lines.join("\n");
}

export function pasteCells(
  table: Table,
  row: number,
  column: number,
  block: string[][],
): Table | null {
  const wide = Math.max(0, ...block.map((line) => line.length));
  if (block.length === 0 || wide === 0) return null;
  let result: Table | null = table;
  while (result && result.spec.columns.length < column + wide) {
    result = insertColumn(result, result.spec.columns.length);
  }
  while (result && result.rows.length < row + block.length) {
    result = insertRow(result, result.rows.length);
  }
  if (!result) return null;
  const area = { top: row, bottom: row + block.length - 1, left: column, right: column + wide - 1 };
  for (let pass = 0; pass < 64; pass++) {
    let found: { row: number; column: number } | null = null;
    for (let r = area.top; r <= area.bottom && !found; r++) {
      for (let c = area.left; c <= area.right && !found; c++) {
        if (isMerged(result, r, c)) found = { row: r, column: c };
      }
    }
    if (!found) break;
    result = splitCell(result, found.row, found.column);
    if (!result) return null;
  }
  const pasted = result === table ? copy(table) : copy(result);
  block.forEach((line, r) =>
    line.forEach((text, c) => {
      const cell = pasted.rows[row + r].cells[column + c];
      if (cell) touched(cell).content = normaliseCellText(text);
    }),
  );
  return checked(pasted);
}

function rule(name: RuleName, inline = false, space = ""): RuleItem {
  return { kind: "rule", name, option: "", trim: "", from: 0, to: 0, raw: null, inline, space };
}

export function setHeaderRule(table: Table, on: boolean): Table | null {
  if (table.rows.length < 2) return null;
  const gap = table.gaps[1];
  const isHeader = (item: GapItem) =>
    item.kind === "rule" && ["toprule", "midrule", "bottomrule", "hline"].includes(item.name);
  if (gap.some(isHeader) === on) return table;
  const result = copy(table);
  if (on) result.gaps[1].unshift(rule(ruleStyle(table) === "lines" ? "hline" : "midrule"));
  else {
    result.gaps[1] = result.gaps[1].filter(
      (item) => !(item.kind === "rule" && (item.name === "midrule" || item.name === "hline")),
    );
  }
  return result;
}

/** Every row followed by a rule ends with `\\`, or TeX reads the rule in the row. */
function endRowsBeforeRules(table: Table): void {
  table.rows.forEach((row, index) => {
    if (!row.end && table.gaps[index + 1].some((item) => item.kind === "rule")) row.end = "\\\\";
  });
}

export function setRuleStyle(table: Table, style: RuleStyle): Table {
  const current = ruleStyle(table);
  if (current === style) return table;
  const result = copy(table);
  const last = result.gaps.length - 1;
  if (style === "none") {
    result.gaps = result.gaps.map((gap) => gap.filter((item) => item.kind !== "rule"));
  } else if (current === "none") {
    const [top, middle, bottom]: RuleName[] =
      style === "booktabs" ? ["toprule", "midrule", "bottomrule"] : ["hline", "hline", "hline"];
    result.gaps[0].unshift(rule(top));
    if (result.rows.length >= 2) result.gaps[1].unshift(rule(middle));
    result.gaps[last].push(rule(bottom));
  } else {
    result.gaps = result.gaps.map((gap, index) => {
      const kept: GapItem[] = [];
      for (const item of gap) {
        if (item.kind !== "rule") {
          kept.push(item);
          continue;
        }
        if (style === "booktabs") {
          if (item.name === "cline")
            kept.push({ ...item, name: "cmidrule", trim: "(lr)", raw: null });
          else if (item.name === "hline") {
            const before = kept[kept.length - 1];
            if (before?.kind === "rule" && before.name !== "cmidrule") continue;
            const name = index === 0 ? "toprule" : index === last ? "bottomrule" : "midrule";
            kept.push(rule(name, item.inline, item.space));
          } else kept.push(item);
        } else if (item.name === "cmidrule") {
          kept.push({ ...item, name: "cline", option: "", trim: "", raw: null });
        } else if (item.name === "cline") kept.push(item);
        else kept.push(rule("hline", item.inline, item.space));
      }
      return kept;
    });
  }
  if (style === "booktabs") {
    const separators = result.spec.separators.map((separator) => separator.replace(/\|/g, ""));
    if (separators.some((separator, index) => separator !== result.spec.separators[index])) {
      result.spec.separators = separators;
      result.specDirty = true;
    }
  }
  endRowsBeforeRules(result);
  return result;
}

export function isParagraphColumn(table: Table, column: number): boolean {
  const align = table.spec.columns[column]?.align;
  return align === "paragraph" || align === "fill";
}

export interface Caption {
  gap: number;
  item: number;
  text: string;
  label: string | null;
}

const CAPTION = /^\\caption(?![a-zA-Z@])\s*(\[[^\]]*\])?\s*\{/;

export function caption(table: Table): Caption | null {
  for (const [gapIndex, gap] of table.gaps.entries()) {
    for (const [itemIndex, item] of gap.entries()) {
      if (item.kind !== "raw") continue;
      const found = CAPTION.exec(item.text);
      if (!found) continue;
      const open = found[0].length - 1;
      const close = closeOf(item.text, open);
      if (close < 0) continue;
      const label = /\\label\s*\{([^}]*)\}/.exec(item.text)?.[1] ?? null;
      return { gap: gapIndex, item: itemIndex, text: item.text.slice(open + 1, close), label };
    }
  }
  return null;
}

function closeOf(text: string, open: number): number {
  let depth = 0;
  for (let position = open; position < text.length; position++) {
    if (text[position] === "\\") position++;
    else if (text[position] === "{") depth++;
    else if (text[position] === "}" && --depth === 0) return position;
  }
  return -1;
}

export function setCaption(table: Table, text: string): Table | null {
  // Escaped as in a cell: a bare % or & would break the table.
  const wanted = normaliseCellText(text);
  const found = caption(table);
  if (!found) {
    if (!wanted) return table;
    const result = copy(table);
    const item: RawItem = {
      kind: "raw",
      text: `\\caption{${wanted}}\\\\`,
      inline: false,
      space: "",
    };
    result.gaps[0].unshift(item);
    return result;
  }
  if (found.text === wanted) return table;
  const item = table.gaps[found.gap][found.item];
  if (item.kind !== "raw") return null;
  const open = CAPTION.exec(item.text)![0].length - 1;
  const close = closeOf(item.text, open);
  const result = copy(table);
  (result.gaps[found.gap][found.item] as RawItem).text =
    item.text.slice(0, open + 1) + wanted + item.text.slice(close);
  return result;
}
