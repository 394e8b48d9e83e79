/**
 * The grid in which a LaTeX table is edited like a spreadsheet. Every change is one new table
 * value from the table operations, handed to the block, which writes it into the document.
 */
import { announce } from "@/kit/announce";
import { classNames, element, withAttributes } from "@/kit/element";
import { normaliseCellText } from "@/latex/tables/cell-text";
import {
  canMerge,
  caption,
  cellsText,
  clearCells,
  deleteColumn,
  deleteRow,
  growRectangle,
  insertColumn,
  insertRow,
  isParagraphColumn,
  mergeCells,
  pasteCells,
  setCaption,
  setCellContent,
  setColumnAlignment,
  setHeaderRule,
  setRuleStyle,
  splitCell,
  type Rectangle,
} from "@/latex/tables/operations";
import {
  breakPoints,
  cellColour,
  cellPieces,
  rowColour,
  type CellPiece,
  type MacroLookup,
} from "@/latex/tables/pieces";
import { cellOwner, headerRule, ruleStyle, type RuleStyle, type Table } from "@/latex/tables/table";
import type { PendingEdits } from "../pending-edits";
import type { CellHandle } from "./cell-binding";
import { pastedCells, rememberCopy } from "./clipboard";
import { dragGrip } from "./dragging";
import { ACTION_LABELS, tableAction, type TableAction } from "./keymap";
import { moveTrack, placeMenu, trackMenu, type Track } from "./menus";
import {
  ADD_TRACK,
  barsOf,
  columnTrack,
  GRIP_TRACK,
  hiddenColumns,
  rowAt,
  rowTracks,
  rowWindow,
  specAlignment,
  WINDOWED_FROM,
  type RowWindow,
} from "./layout";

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

interface Position {
  row: number;
  column: number;
}

type Mode = "none" | "edit" | "range";

const WRITE_THROUGH_DELAY = 450;
/** The height of a row not drawn yet, until drawn rows tell better: one line of text and padding. */
const FIRST_ROW_HEIGHT = 29;
/** The room a growing cell field takes beyond its text, in the hidden mirror: six digits. */
const FIELD_SPARE = "000000";

const RULE_STYLES: [RuleStyle, string, string, string][] = [
  [
    "booktabs",
    "Booktabs",
    "Booktabs rules: \\toprule, \\midrule, \\bottomrule",
    "Switched to booktabs rules",
  ],
  ["lines", "Lines", "Plain \\hline rules", "Switched to lines"],
  ["none", "None", "No rules, as for a form or a layout table", "Removed the rules"],
];

const MOVE_REFUSED: Record<Track, string> = {
  row: "Rows with merged cells can't move",
  column: "Columns with merged cells can't move",
};

/** The nearest element above `node` that scrolls vertically. */
function scrollingParent(node: HTMLElement): HTMLElement | null {
  for (let parent = node.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if ((overflow === "auto" || overflow === "scroll") && parent.scrollHeight > parent.clientHeight)
      return parent;
  }
  return null;
}

/** Sets the attributes whose value differs, so that an unchanged node stays untouched. */
function updateAttributes(target: HTMLElement, attributes: Record<string, string>): void {
  for (const [name, value] of Object.entries(attributes)) {
    if (target.getAttribute(name) !== value) target.setAttribute(name, value);
  }
}

/**
 * Makes `nodes` the children of `parent`, leaving in place those that already stand in order. Old
 * children go first, so that one of them at the front moves none of the others.
 */
function placeChildren(parent: HTMLElement, nodes: readonly Node[]): void {
  const wanted = new Set(nodes);
  let current = parent.firstChild;
  const skipOld = () => {
    while (current && !wanted.has(current)) {
      const next: ChildNode | null = current.nextSibling;
      current.remove();
      current = next;
    }
  };
  for (const node of nodes) {
    skipOld();
    if (node === current) current = current.nextSibling;
    else parent.insertBefore(node, current);
  }
  while (current) {
    const next: ChildNode | null = current.nextSibling;
    current.remove();
    current = next;
  }
}

function pieceNodes(pieces: CellPiece[], block: TableBlock): Node[] {
  const nodes: Node[] = [];
  for (const piece of pieces) {
    if (piece.kind === "break") nodes.push(element("br"));
    else if (piece.kind === "rule") {
      const rule = element("span", "cm-table-rule-piece");
      rule.style.width = `${piece.width}em`;
      nodes.push(rule);
    } else if (piece.kind === "placeholder") {
      nodes.push(
        withAttributes(element("span", "cm-table-placeholder", piece.name), {
          title: `\\${piece.name} is empty`,
        }),
      );
    } else {
      const classes = classNames("cm-table-piece", {
        "cm-table-bold": piece.bold,
        "cm-table-italic": piece.italic,
        "cm-table-mono": piece.mono,
        "cm-table-smallcaps": piece.smallcaps,
        "cm-table-underline": piece.underline,
        "cm-table-muted": piece.kind === "text" && piece.muted,
      });
      const span = element("span", classes);
      if (piece.kind === "math") span.append(block.renderMath(piece.latex, piece.bold));
      else {
        breakPoints(piece.text).forEach((part, index) => {
          if (index > 0) span.append(element("wbr"));
          span.append(part);
        });
      }
      nodes.push(span);
    }
  }
  return nodes;
}

class Grid {
  readonly root: HTMLElement;
  readonly #captionRow = element("div", "cm-table-caption");
  readonly #grid = element("div", "cm-table-cells");
  /**
   * Scrolls a grid wider than the editor sideways. A block of its own: a grid container that
   * scrolls leaves its scroll bar no height of its own here, and scrolls down past its last rule.
   */
  readonly #scroller = element("div", "cm-table-scroller", this.#grid);
  /** Of a locked table, the rows from the one the grid can't read, as their text. */
  readonly #unread = element("pre", "cm-table-unread");
  readonly #toolbar = element("div", "cm-table-toolbar");
  readonly #field = element("textarea", "cm-table-field");
  readonly #mirror = element("span", "cm-table-mirror");
  readonly #editBox = element("div", "cm-table-edit", this.#mirror, this.#field);
  readonly #rangeField = element("textarea", "cm-table-range-field");
  #menu: { kind: Track; index: number; element: HTMLElement } | null = null;
  #block: TableBlock;
  #table: Table;
  #focus: Position | null = null;
  #corner: Position | null = null;
  #mode: Mode = "none";
  #editText = "";
  #editStart = "";
  #sticky = 0;
  #hasFocus = false;
  #timer: ReturnType<typeof setTimeout> | undefined;
  /** Writes the cell and the caption as leaving them would, for a close that moves no focus. */
  readonly #handOver = () => {
    // Not drawn: the field keeps its text as typed, a blank at the end too, should the close be
    // called off.
    this.#writeThrough(false);
    const caption = this.#pendingCaption();
    if (caption) this.#apply(caption);
    this.#block.pendingEdits?.release(this.#handOver);
  };
  #rendering = false;
  #applying = false;
  #destroyed = false;
  #press: { position: Position; dragged: boolean } | null = null;
  /** What the editor's insertions act on while a cell is edited. */
  readonly #cell: CellHandle = {
    // A cell left for a dialog stays bound, and is edited again where its caret was.
    alive: () =>
      !this.#destroyed &&
      this.root.isConnected &&
      (this.#mode === "edit" || typeof this.#remembered?.text === "string"),
    selection: () => {
      if (this.#mode === "edit") {
        return { from: this.#field.selectionStart, to: this.#field.selectionEnd };
      }
      return { from: this.#remembered?.start ?? 0, to: this.#remembered?.end ?? 0 };
    },
    replace: (from, to, text, caret) => {
      if (this.#mode !== "edit") this.#returnToCells();
      this.#field.setSelectionRange(from, to);
      // Typed in, so that the field's undo and the grid's write-through follow as for a key.
      document.execCommand("insertText", false, text);
      this.#field.setSelectionRange(from + caret, from + caret);
    },
    content: () => (this.#mode === "edit" ? this.#field.value : (this.#remembered?.text ?? "")),
    focus: () => (this.#mode === "edit" ? this.#field.focus() : this.#returnToCells()),
  };
  /** The nodes drawn last, by their look, to be used again while the project's macros stay. */
  #drawn = new Map<string, HTMLElement[]>();
  #macros: MacroLookup | null = null;
  #remembered: { position: Position; start: number; end: number; text: string | null } | null =
    null;
  /** The rows of a long table that are drawn, and the height given to the others. */
  #window: RowWindow = { first: 0, last: WINDOWED_FROM };
  #rowHeight = FIRST_ROW_HEIGHT;
  #viewCheck = 0;
  readonly #onView = () => {
    if (this.#viewCheck || this.#destroyed) return;
    this.#viewCheck = requestAnimationFrame(() => {
      this.#viewCheck = 0;
      this.#followView();
    });
  };
  readonly #closeMenuOnOutside = (event: Event) => {
    const menu = this.#menu;
    const target = event.target as Node;
    if (!menu || menu.element.contains(target)) return;
    // A press on the menu's own grip closes it when released, as a click on it should.
    if (this.#gripElement(menu.kind, menu.index)?.contains(target)) return;
    this.#closeMenu(false);
    // The focus was in the menu, outside the grid: whether it left the grid shows once it moved.
    setTimeout(() => this.#checkFocus());
  };
  readonly #closeMenuOnResize = () => this.#closeMenu(false);
  readonly #onMouseUp = () => this.#release();

  constructor(host: HTMLElement, block: TableBlock) {
    this.#block = block;
    this.#table = block.table;
    this.root = element(
      "div",
      "cm-table",
      this.#captionRow,
      this.#scroller,
      this.#unread,
      this.#toolbar,
      this.#rangeField,
    );
    this.#field.rows = 1;
    this.#field.spellcheck = true;
    this.#rangeField.setAttribute("aria-label", "Selected cells");
    this.#rangeField.tabIndex = -1;
    // Pressed, the rows' source takes the focus itself: in the editor's text, the editor would
    // put its own caret in place of the selection being made there.
    this.#unread.tabIndex = -1;
    this.#grid.setAttribute("role", "grid");
    this.#wire();
    host.append(this.root);
    this.#render();
  }

  get #windowed(): boolean {
    return this.#table.rows.length > WINDOWED_FROM;
  }

  /** Where each row starts in the grid as laid out, with the end of the last; null before layout. */
  #rowTops(): { tops: number[]; sizes: number[] } | null {
    const sizes = getComputedStyle(this.#grid).gridTemplateRows.split(" ").map(parseFloat);
    const { rowTrack } = rowTracks(this.#table);
    if (rowTrack.length === 0 || sizes.length < rowTrack.at(-1)!) return null;
    const tracks = [0];
    for (let track = 0; track < sizes.length; track++)
      tracks.push(tracks[track] + (sizes[track] || 0));
    const tops = rowTrack.map((track) => tracks[track - 1]);
    tops.push(tracks[rowTrack.at(-1)!]);
    return { tops, sizes: rowTrack.map((track) => sizes[track - 1]) };
  }

  /**
   * Draws the rows that scrolling brought into view, giving the rows left out the height that
   * drawn rows have on average. The row at the top of the view stays where it is on the screen.
   */
  #followView(): void {
    if (!this.#windowed || !this.root.isConnected) return;
    const laidOut = this.#rowTops();
    if (!laidOut) return;
    const drawn = laidOut.sizes.slice(this.#window.first, this.#window.last);
    const mean = drawn.reduce((sum, size) => sum + size, 0) / drawn.length;
    if (Number.isFinite(mean) && mean > 0) this.#rowHeight = Math.round(mean * 100) / 100;
    const box = this.#grid.getBoundingClientRect();
    const clamp = (y: number) => Math.max(0, Math.min(box.height, y));
    const from = clamp(-box.top);
    const next = rowWindow(this.#window, laidOut.tops, from, clamp(window.innerHeight - box.top));
    if (next === this.#window) return;
    const anchor = rowAt(laidOut.tops, from);
    const before = box.top + laidOut.tops[anchor];
    this.#window = next;
    this.#render();
    const after = this.#rowTops();
    const moved = after ? this.#grid.getBoundingClientRect().top + after.tops[anchor] - before : 0;
    if (Math.abs(moved) >= 0.5) {
      const scroller = scrollingParent(this.root);
      if (scroller) scroller.scrollTop += moved;
    }
  }

  get #locked(): boolean {
    return this.#table.readOnly !== null;
  }

  // ---- Updates from the block ----

  update(block: TableBlock): void {
    this.#block = block;
    if (block.table === this.#table) return;
    this.#table = block.table;
    if (this.#applying) return;
    this.#followTable();
    this.#render();
  }

  /** After a change from outside, the focus and corner move to their nearest anchors. */
  #followTable(): void {
    if (this.#table.rows.length === 0) {
      this.#focus = this.#corner = null;
      this.#mode = "none";
      return;
    }
    if (this.#focus) this.#focus = this.#nearest(this.#focus);
    if (this.#corner) this.#corner = this.#nearest(this.#corner);
    if (this.#mode === "edit" && this.#focus && this.#editText === this.#editStart) {
      this.#editText = this.#editStart = this.#cellAt(this.#focus)?.content ?? "";
    }
  }

  #nearest({ row, column }: Position): Position {
    const clamped = {
      row: Math.max(0, Math.min(row, this.#table.rows.length - 1)),
      column: Math.max(0, Math.min(column, this.#table.spec.columns.length - 1)),
    };
    return cellOwner(this.#table, clamped.row, clamped.column) ?? clamped;
  }

  #cellAt({ row, column }: Position) {
    return this.#table.rows[row]?.cells[column] ?? null;
  }

  focusCell(target: { row: Target; column: Target }): boolean {
    const { rows, spec } = this.#table;
    if (rows.length === 0) return false;
    const resolve = (value: Target, count: number) =>
      value === "first" ? 0 : value === "last" ? count - 1 : value;
    const position = this.#nearest({
      row: resolve(target.row, rows.length),
      column: resolve(target.column, spec.columns.length),
    });
    this.#sticky = position.column;
    if (this.#locked) this.#select(position);
    else this.#edit(position, "all");
    return true;
  }

  destroy(): void {
    this.#destroyed = true;
    this.#block.bindCell(null, this.#cell);
    clearTimeout(this.#timer);
    this.#block.pendingEdits?.release(this.#handOver);
    this.#closeMenu(false);
    window.removeEventListener("mouseup", this.#onMouseUp);
    window.removeEventListener("scroll", this.#onView, { capture: true });
    window.removeEventListener("resize", this.#onView);
    cancelAnimationFrame(this.#viewCheck);
    const pending = this.#pendingTable() ?? this.#pendingCaption();
    const { apply } = this.#block;
    // The editor is in the middle of an update: write once it is over.
    if (pending) setTimeout(() => apply(pending));
    this.root.remove();
  }

  // ---- Writing ----

  /** The table with the edit text written into the focus cell, when that changes anything. */
  #pendingTable(): Table | null {
    if (this.#mode !== "edit" || !this.#focus || this.#locked) return null;
    const result = setCellContent(this.#table, this.#focus.row, this.#focus.column, this.#editText);
    return result && result !== this.#table ? result : null;
  }

  /** The table with the caption field's text, when that changes anything. */
  #pendingCaption(): Table | null {
    const input = this.#captionRow.querySelector("input");
    if (!input || this.#locked || this.#table.env !== "longtable") return null;
    const result = setCaption(this.#table, input.value);
    return result && result !== this.#table ? result : null;
  }

  #writeThrough(draw = true): void {
    clearTimeout(this.#timer);
    if (!this.#pendingCaption()) this.#block.pendingEdits?.release(this.#handOver);
    const pending = this.#pendingTable();
    if (!pending) return;
    this.#editStart = this.#editText;
    this.#apply(pending, draw);
  }

  /**
   * Hands a new table to the block; the grid draws whatever it is given back, unless the caller
   * draws it itself right after.
   */
  #apply(table: Table, draw = true): boolean {
    // A table the grid can't read holds none of its rows: written back, it would lose them.
    if (this.#locked) return false;
    this.#applying = true;
    let applied: boolean;
    try {
      applied = this.#block.apply(table);
    } finally {
      this.#applying = false;
    }
    if (this.#table !== table && applied) this.#table = table;
    this.#followTable();
    if (draw || !applied) this.#render();
    return applied;
  }

  #scheduleWriteThrough(): void {
    clearTimeout(this.#timer);
    this.#block.pendingEdits?.hold(this.#handOver);
    // A blank typed at the end would be trimmed away under the typist's hands.
    if (normaliseCellText(this.#editText) !== this.#editText.trim()) return;
    this.#timer = setTimeout(() => this.#writeThrough(), WRITE_THROUGH_DELAY);
  }

  /** Runs one change: applies it, moves the focus and tells what happened, or tells the refusal. */
  #change(result: Table | null, focus: Position | null, done: string, refused = ""): void {
    if (!result) {
      if (refused) announce(refused);
      return;
    }
    if (result === this.#table) return;
    const wasEditing = this.#mode === "edit";
    // Drawing a large grid is costly, and the new focus draws it anyway.
    if (!this.#apply(result, !focus)) return;
    if (focus) {
      const position = this.#nearest(focus);
      if (wasEditing && !this.#locked) this.#edit(position, "end");
      else this.#select(position);
    }
    announce(done);
  }

  #moveTrack(kind: Track, from: number, to: number, focus: Position, done: string): void {
    this.#change(moveTrack(this.#table, kind, from, to), focus, done, MOVE_REFUSED[kind]);
  }

  // ---- Modes ----

  #edit(position: Position, caret: "start" | "end" | "all", text?: string): void {
    if (this.#locked) return this.#select(position);
    if (this.#mode === "edit" && this.#focus) this.#writeThrough(false);
    this.#focus = this.#nearest(position);
    this.#corner = null;
    this.#mode = "edit";
    const content = this.#cellAt(this.#focus)?.content ?? "";
    this.#editStart = content;
    this.#editText = text ?? content;
    this.#render();
    this.#field.focus({ preventScroll: true });
    this.#block.bindCell(this.#cell);
    const end = this.#field.value.length;
    if (caret === "all") this.#field.setSelectionRange(0, end);
    else if (caret === "start") this.#field.setSelectionRange(0, 0);
    else this.#field.setSelectionRange(end, end);
    this.#editBox.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }

  #select(position: Position, corner: Position | null = null): void {
    if (this.#mode === "edit") this.#writeThrough(false);
    this.#focus = this.#nearest(position);
    this.#corner = corner && this.#nearest(corner);
    this.#mode = "range";
    this.#render();
    this.#rangeField.focus({ preventScroll: true });
    this.#rangeField.select();
  }

  #range(): Rectangle | null {
    if (!this.#focus) return null;
    const corner = this.#mode === "range" && this.#corner ? this.#corner : this.#focus;
    const focusCell = this.#cellAt(this.#focus);
    return growRectangle(this.#table, {
      top: Math.min(corner.row, this.#focus.row),
      left: Math.min(corner.column, this.#focus.column),
      bottom: Math.max(corner.row, this.#focus.row + (focusCell?.rowspan ?? 1) - 1),
      right: Math.max(corner.column, this.#focus.column + (focusCell?.colspan ?? 1) - 1),
    });
  }

  /** The rows and columns an action works on: the range's, else the focus cell's. */
  #acted(): Rectangle | null {
    return this.#range();
  }

  // ---- Drawing ----

  #render(): void {
    if (this.#destroyed) return;
    const hadFocus = document.activeElement;
    const selection = [this.#field.selectionStart, this.#field.selectionEnd];
    this.#rendering = true;
    try {
      this.#paint();
    } finally {
      if (hadFocus === this.#field && this.#mode === "edit") {
        this.#field.focus({ preventScroll: true });
        this.#field.setSelectionRange(selection[0], selection[1]);
      } else if (hadFocus === this.#rangeField && this.#mode === "range") {
        this.#rangeField.focus({ preventScroll: true });
        this.#rangeField.select();
      }
      this.#rendering = false;
    }
  }

  #paint(): void {
    const table = this.#table;
    this.#unread.textContent = table.unread;
    this.#unread.hidden = table.unread === "";
    const { columns, separators } = table.spec;
    const style = ruleStyle(table);
    const plain = style === "none" && separators.every((separator) => barsOf(separator) === 0);
    const active = this.#hasFocus || this.#mode === "edit";
    const hidden = active ? new Set<number>() : hiddenColumns(table);
    const fill =
      columns.some((column) => column.align === "fill") ||
      /\\extracolsep\{\\fill\}/.test(table.specRaw);
    this.root.className = classNames("cm-table", {
      "cm-table-centered": this.#block.centered,
      "cm-table-focused": this.#hasFocus,
      "cm-table-guides": this.#hasFocus && style !== "lines",
      "cm-table-fill": fill,
      "cm-table-compact": plain && !this.#hasFocus,
      "cm-table-floating": plain && this.#hasFocus,
      "cm-table-locked": this.#locked,
    });
    const isDrawn = this.#drawnRows();
    const tracks = rowTracks(table, (row) => (isDrawn(row) ? "auto" : `${this.#rowHeight}px`));
    if (this.#grid.style.gridTemplateRows !== tracks.rows)
      this.#grid.style.gridTemplateRows = tracks.rows;
    this.#grid.style.gridTemplateColumns = [
      `${GRIP_TRACK}px`,
      ...columns.map((column, index) => (hidden.has(index) ? "0px" : columnTrack(column))),
      `${ADD_TRACK}px`,
    ].join(" ");
    withAttributes(this.#grid, {
      "aria-rowcount": String(table.rows.length),
      "aria-colcount": String(columns.length),
      "aria-readonly": String(this.#locked),
    });
    const parts: HTMLElement[] = [];
    const place = (
      node: HTMLElement,
      row: number,
      rowSpan: number,
      column: number,
      columnSpan: number,
      into = parts,
    ) => {
      // A node that keeps its place keeps what the browser knows of its layout.
      const spot = `${row} ${rowSpan} ${column} ${columnSpan}`;
      if (node.dataset.spot !== spot) {
        node.dataset.spot = spot;
        node.style.gridRow = `${row} / span ${rowSpan}`;
        node.style.gridColumn = `${column} / span ${columnSpan}`;
      }
      into.push(node);
      return node;
    };
    // Row grips stand together, so that a row inserted or deleted moves none of them in the page.
    const rowGrips: HTMLElement[] = [];
    const cells: HTMLElement[] = [];
    // Drawing a large grid afresh costs far more than moving the nodes that stay as they were.
    const drawn = this.#macros === this.#block.macros ? this.#drawn : new Map();
    const kept = new Map<string, HTMLElement[]>();
    const reuse = (look: string | null, make: () => HTMLElement) => {
      const node = (look !== null && drawn.get(look)?.pop()) || make();
      if (look === null) return node;
      const same = kept.get(look);
      if (same) same.push(node);
      else kept.set(look, [node]);
      return node;
    };
    const grip = (kind: Track, index: number, label: string, mark: string) => {
      const open = this.#menu?.kind === kind && this.#menu.index === index;
      return reuse(`grip ${kind} ${index} ${mark} ${open}`, () =>
        this.#grip(kind, index, label, mark),
      );
    };
    // Column grips and the button that adds a column.
    columns.forEach((column, index) => {
      if (hidden.has(index)) return;
      const mark =
        column.align === "left"
          ? ""
          : { center: "↔", right: "→", paragraph: "¶", fill: "⇔", number: "." }[column.align];
      place(grip("column", index, `Column ${index + 1} options`, mark), 1, 1, index + 2, 1);
    });
    if (!this.#locked) {
      const add = reuse("add column", () => {
        const made = withAttributes(element("button", "cm-table-add-column", "+"), {
          type: "button",
          "aria-label": "Add a column",
          title: "Add a column",
        });
        made.addEventListener("mousedown", (event) => event.preventDefault());
        made.addEventListener("click", () => this.#addColumn());
        return made;
      });
      place(add, 1, 1, columns.length + 2, 1);
    }
    // Rules.
    tracks.lanes.forEach((lanes, boundary) => {
      if (!isDrawn(boundary) && !isDrawn(boundary - 1)) return;
      lanes.forEach(({ track, rules }) =>
        rules.forEach((rule) => {
          const classes = classNames(`cm-table-rule cm-table-rule-${rule.weight}`, {
            "cm-table-rule-double": rule.double,
            "cm-table-trim-left": rule.trimLeft,
            "cm-table-trim-right": rule.trimRight,
          });
          const line = reuse(classes, () => element("div", classes));
          place(line, track, 1, rule.from + 2, rule.to - rule.from + 1);
        }),
      );
    });
    // Vertical bars.
    const firstTrack = tracks.rowTrack[0];
    const lastTrack = tracks.rowTrack.at(-1);
    if (firstTrack !== undefined && lastTrack !== undefined) {
      separators.forEach((separator, boundary) => {
        const count = barsOf(separator);
        if (count === 0 || hidden.has(Math.min(boundary, columns.length - 1))) return;
        const atEnd = boundary === columns.length;
        const classes = classNames("cm-table-bar", {
          "cm-table-bar-double": count > 1,
          "cm-table-bar-end": atEnd,
        });
        const bar = reuse(classes, () => element("div", classes));
        place(
          bar,
          firstTrack,
          lastTrack - firstTrack + 1,
          (atEnd ? boundary - 1 : boundary) + 2,
          1,
        );
      });
    }
    // Rows and cells.
    const range = this.#mode === "range" ? this.#range() : null;
    const several = range !== null && (range.bottom > range.top || range.right > range.left);
    table.rows.forEach((row, rowIndex) => {
      const track = tracks.rowTrack[rowIndex];
      const drawnRow = isDrawn(rowIndex);
      if (drawnRow) {
        const rowGrip = grip("row", rowIndex, `Row ${rowIndex + 1} options`, "");
        place(rowGrip, track, 1, 1, 1, rowGrips);
      }
      const tint = rowColour(row.prefix);
      row.cells.forEach((cell, columnIndex) => {
        if (!cell) return;
        if (!drawnRow && !this.#spansDrawn(rowIndex, cell.rowspan, isDrawn)) return;
        const endTrack = tracks.rowTrack[rowIndex + cell.rowspan - 1];
        const focused =
          this.#focus?.row === rowIndex &&
          this.#focus.column === columnIndex &&
          this.#mode !== "none";
        const inRange =
          several &&
          range!.top <= rowIndex &&
          rowIndex <= range!.bottom &&
          range!.left <= columnIndex &&
          columnIndex <= range!.right;
        const align =
          (cell.columnSpec !== null && specAlignment(cell.columnSpec)) || columns[columnIndex].text;
        const wraps = cell.colspan === 1 && isParagraphColumn(table, columnIndex);
        const editing = focused && this.#mode === "edit";
        const classes = classNames(`cm-table-cell cm-table-align-${align}`, {
          "cm-table-wrap": wraps,
          "cm-table-focus": focused,
          "cm-table-in-range": inRange,
          "cm-table-editing": editing,
        });
        const colour = cellColour(cell.content) ?? tint;
        // Drawing a large grid afresh costs far more than moving the cells that stay as they were;
        // the cell being edited keeps its node too, so that its field keeps the focus.
        const look = editing
          ? `edit ${rowIndex} ${columnIndex}\n${classes}\n${colour ?? ""}`
          : `${classes}\n${colour ?? ""}\n${cell.content}`;
        const node = reuse(look, () => {
          const node = element("div", classes);
          node.setAttribute("role", "gridcell");
          if (colour) node.style.setProperty("--cell-tint", colour);
          if (!editing) {
            node.append(...pieceNodes(cellPieces(cell.content, this.#block.macros), this.#block));
          }
          return node;
        });
        if (editing) this.#placeField(node, rowIndex, columnIndex, wraps);
        updateAttributes(node, {
          "aria-rowindex": String(rowIndex + 1),
          "aria-colindex": String(columnIndex + 1),
          "aria-selected": String(focused || inRange),
          "data-row": String(rowIndex),
          "data-column": String(columnIndex),
        });
        place(node, track, endTrack - track + 1, columnIndex + 2, cell.colspan, cells);
      });
    });
    this.#drawn = kept;
    this.#macros = this.#block.macros;
    placeChildren(this.#grid, [...parts, ...rowGrips, ...cells]);
    if (this.#mode === "range" && this.#focus) {
      this.#rangeField.value = cellsText(table, range ?? this.#range()!);
    }
    this.#paintCaption();
    this.#paintToolbar();
    if (this.#windowed) this.#onView();
  }

  /** Whether a row is drawn: every row of a short table, else those in the window and the focus's. */
  #drawnRows(): (row: number) => boolean {
    const rows = this.#table.rows.length;
    if (!this.#windowed) return (row) => row >= 0 && row < rows;
    const first = Math.min(this.#window.first, Math.max(0, rows - 1));
    const last = Math.min(this.#window.last, rows);
    const kept: [number, number][] = [];
    for (const position of [this.#focus, this.#corner]) {
      const cell = position && this.#cellAt(position);
      if (position) kept.push([position.row, position.row + (cell?.rowspan ?? 1)]);
    }
    return (row) =>
      (row >= first && row < last) || kept.some(([from, to]) => row >= from && row < to);
  }

  #spansDrawn(row: number, span: number, isDrawn: (row: number) => boolean): boolean {
    for (let below = row + 1; below < row + span; below++) if (isDrawn(below)) return true;
    return false;
  }

  /** Puts the text field into the cell being edited, with the edit text. */
  #placeField(node: HTMLElement, row: number, column: number, wraps: boolean): void {
    if (this.#field.value !== this.#editText) this.#field.value = this.#editText;
    const mirrored = this.#editText + "\u200b";
    if (this.#mirror.textContent !== mirrored) this.#mirror.textContent = mirrored;
    this.#field.setAttribute("aria-label", `Cell ${row + 1}, ${column + 1}`);
    this.#editBox.classList.toggle("cm-table-edit-wrap", wraps);
    if (this.#editBox.parentNode !== node) node.replaceChildren(this.#editBox);
  }

  /**
   * Widens the field once the text no longer fits. Growing the field lays out the whole grid
   * again, so the mirror that sizes it keeps its old text while the new one fits, and takes some
   * room to spare when it changes; drawing the grid gives it the text alone again. In a column
   * squeezed by a narrow window the field scrolls, and the mirror grows only past its own text.
   */
  #fitField(): void {
    const field = this.#field;
    const mirror = this.#mirror;
    const { scrollWidth: width, scrollHeight: height } = field;
    if (width <= field.clientWidth && height <= field.clientHeight) return;
    if (width <= mirror.scrollWidth && height <= mirror.scrollHeight) return;
    const wraps = this.#editBox.classList.contains("cm-table-edit-wrap");
    this.#mirror.textContent = this.#editText + (wraps ? "\u200b" : FIELD_SPARE);
  }

  #grip(kind: Track, index: number, label: string, mark: string): HTMLElement {
    const open = this.#menu?.kind === kind && this.#menu.index === index;
    const grip = withAttributes(
      element(
        "button",
        classNames(`cm-table-grip cm-table-${kind}-grip`, { "cm-table-grip-open": open }),
        mark,
      ),
      {
        type: "button",
        "aria-label": label,
        title: "Drag to move, click for options",
        "aria-haspopup": "menu",
      },
    );
    grip.tabIndex = -1;
    grip.dataset.index = String(index);
    grip.addEventListener("mousedown", (event) => this.#gripPress(event, kind, index, grip));
    return grip;
  }

  #paintCaption(): void {
    const found = this.#table.env === "longtable" ? caption(this.#table) : null;
    if (this.#table.env !== "longtable") {
      this.#captionRow.replaceChildren();
      this.#captionRow.hidden = true;
      return;
    }
    this.#captionRow.hidden = false;
    const existing = this.#captionRow.querySelector("input");
    if (existing && document.activeElement === existing) return;
    const input = withAttributes(element("input", "cm-table-caption-field"), {
      placeholder: "Add a caption",
      "aria-label": "Caption",
    });
    input.value = found?.text ?? "";
    input.readOnly = this.#locked;
    const children: (Node | string)[] = [element("span", "cm-table-caption-title", "Table"), input];
    if (found?.label) {
      children.push(
        withAttributes(element("span", "cm-table-label", found.label), {
          title: `\\label{${found.label}}`,
        }),
      );
    }
    this.#captionRow.replaceChildren(...children);
    const commit = () => {
      const result = this.#pendingCaption();
      if (result && this.#apply(result)) announce("Changed the caption");
    };
    input.addEventListener("change", commit);
    input.addEventListener("input", () => this.#block.pendingEdits?.hold(this.#handOver));
    input.addEventListener("keydown", (event) => {
      // A shortcut of the window (saving, switching file or mode) must find the caption written.
      if (event.ctrlKey || event.metaKey || event.altKey) commit();
      else if (event.key === "Enter" || event.key === "ArrowDown") {
        event.preventDefault();
        commit();
        this.focusCell({ row: "first", column: "first" });
      } else if (event.key === "Escape") {
        event.preventDefault();
        input.value = found?.text ?? "";
        this.#block.leave("down");
      }
    });
  }

  #toolbarButton(
    label: string,
    title: string,
    run: () => void,
    options: { pressed?: boolean; disabled?: boolean; role?: string } = {},
  ): HTMLButtonElement {
    const made = withAttributes(element("button", "cm-table-tool", label), {
      type: "button",
      title,
    });
    if (options.role) made.setAttribute("role", options.role);
    if (options.pressed !== undefined) {
      made.setAttribute(
        options.role === "radio" ? "aria-checked" : "aria-pressed",
        String(options.pressed),
      );
    }
    made.disabled = options.disabled ?? false;
    made.tabIndex = -1;
    made.addEventListener("mousedown", (event) => event.preventDefault());
    made.addEventListener("click", run);
    return made;
  }

  #paintToolbar(): void {
    const table = this.#table;
    withAttributes(this.#toolbar, { role: "toolbar", "aria-label": "Table" });
    if (this.#locked) {
      const edit = this.#toolbarButton("Edit as text", "Edit as text", () =>
        this.#block.editAsText(),
      );
      edit.classList.add("cm-table-tool-primary");
      this.#toolbar.replaceChildren(element("span", "cm-table-reason", table.readOnly ?? ""), edit);
      this.#rovingTabIndex();
      return;
    }
    const focusedTool = this.#toolbar.contains(document.activeElement)
      ? (document.activeElement as HTMLElement).textContent
      : null;
    const tools: HTMLElement[] = [
      this.#toolbarButton("Row", "Add a row at the end", () => this.#addRow()),
    ];
    const range = this.#mode === "range" ? this.#range() : null;
    const label = ACTION_LABELS.merge;
    if (range && canMerge(table, range) && (range.bottom > range.top || range.right > range.left)) {
      tools.push(this.#toolbarButton("Merge", `Merge cells (${label})`, () => this.#run("merge")));
    } else if (this.#focus && this.#isSplittable()) {
      tools.push(this.#toolbarButton("Split", `Split cell (${label})`, () => this.#run("merge")));
    }
    const hasHeader = headerRule(table);
    tools.push(
      this.#toolbarButton(
        "Header rule",
        "Rule under the first row",
        () => this.#toggleHeaderRule(),
        {
          pressed: hasHeader,
          disabled: table.rows.length < 2,
        },
      ),
    );
    const current = ruleStyle(table);
    const styles = withAttributes(element("div", "cm-table-rule-styles"), {
      role: "radiogroup",
      "aria-label": "Rule style",
    });
    for (const [style, name, title] of RULE_STYLES) {
      styles.append(
        this.#toolbarButton(name, title, () => this.#setRuleStyle(style), {
          role: "radio",
          pressed: current === style,
        }),
      );
    }
    tools.push(styles);
    this.#toolbar.replaceChildren(...tools);
    this.#rovingTabIndex(focusedTool);
  }

  #toolbarButtons(): HTMLButtonElement[] {
    return [...this.#toolbar.querySelectorAll<HTMLButtonElement>("button")].filter(
      (it) => !it.disabled,
    );
  }

  #rovingTabIndex(focused: string | null = null): void {
    const buttons = this.#toolbarButtons();
    const current = buttons.find((it) => it.textContent === focused) ?? buttons[0];
    for (const made of buttons) made.tabIndex = made === current ? 0 : -1;
    if (focused !== null && current && this.#hasFocus) current.focus({ preventScroll: true });
  }

  #isSplittable(): boolean {
    const cell = this.#focus && this.#cellAt(this.#focus);
    return !!cell && (cell.rowspan > 1 || cell.colspan > 1);
  }

  // ---- Events ----

  #wire(): void {
    const field = this.#field;
    field.addEventListener("input", () => {
      this.#editText = field.value;
      this.#fitField();
      this.#scheduleWriteThrough();
    });
    field.addEventListener("keydown", (event) => this.#editKey(event));
    field.addEventListener("beforeinput", (event) => {
      if (event.inputType === "historyUndo" || event.inputType === "historyRedo") {
        event.preventDefault();
        this.#run(event.inputType === "historyUndo" ? "undo" : "redo");
      }
    });
    field.addEventListener("paste", (event) => this.#paste(event));
    const range = this.#rangeField;
    range.addEventListener("keydown", (event) => this.#rangeKey(event));
    range.addEventListener("copy", (event) => this.#copy(event, false));
    range.addEventListener("cut", (event) => this.#copy(event, true));
    range.addEventListener("paste", (event) => this.#paste(event));
    range.addEventListener("beforeinput", (event) => event.preventDefault());
    this.#toolbar.addEventListener("keydown", (event) => this.#toolbarKey(event));
    this.root.addEventListener("focusin", () => {
      if (this.#hasFocus) return;
      this.#hasFocus = true;
      this.#block.activate();
      if (!this.#rendering) this.#render();
    });
    this.root.addEventListener("focusout", () => {
      if (this.#rendering) return;
      setTimeout(() => this.#checkFocus());
    });
    this.#grid.addEventListener("mousedown", (event) => this.#cellPress(event));
    this.#grid.addEventListener("mouseover", (event) => this.#cellDrag(event));
    window.addEventListener("mouseup", this.#onMouseUp);
    // A scroll anywhere may bring other rows of a long table into view.
    window.addEventListener("scroll", this.#onView, { capture: true, passive: true });
    window.addEventListener("resize", this.#onView);
  }

  #checkFocus(): void {
    if (this.#destroyed || this.#rendering) return;
    const active = document.activeElement;
    if (this.root.contains(active) || this.#menu?.element.contains(active)) return;
    if (!this.#hasFocus) return;
    this.#hasFocus = false;
    if (this.#focus) {
      const field = this.#mode === "edit" ? this.#field : null;
      const end = this.#editText.length;
      this.#remembered = {
        position: this.#focus,
        start: field?.selectionStart ?? end,
        end: field?.selectionEnd ?? end,
        text: this.#mode === "edit" ? this.#editText : null,
      };
    }
    this.#writeThrough();
    if (!this.#menu) this.#mode = "none";
    this.#render();
  }

  /** Back from the toolbar or a menu to where the caret was. */
  #returnToCells(): void {
    const remembered = this.#remembered;
    const position = remembered?.position ?? this.#focus ?? { row: 0, column: 0 };
    if (this.#table.rows.length === 0) return;
    if (this.#locked || this.#mode === "range") return this.#select(position, this.#corner);
    this.#edit(position, "end", remembered?.text ?? undefined);
    if (remembered) this.#field.setSelectionRange(remembered.start, remembered.end);
  }

  #positionOf(target: EventTarget | null): Position | null {
    const cell = (target as Element | null)?.closest?.(".cm-table-cell") as HTMLElement | null;
    if (!cell || !this.#grid.contains(cell)) return null;
    return { row: Number(cell.dataset.row), column: Number(cell.dataset.column) };
  }

  #cellPress(event: MouseEvent): void {
    const position = this.#positionOf(event.target);
    if (event.button !== 0 || !position) return;
    if ((event.target as Element).closest(".cm-table-edit")) return;
    event.preventDefault();
    if (event.shiftKey && this.#focus) {
      this.#select(this.#focus, position);
      this.#swapFocusAndCorner();
      return;
    }
    this.#press = { position, dragged: false };
    // Up and Down from a clicked cell stay in its column.
    this.#sticky = position.column;
    this.#select(position);
  }

  /** After Shift+press, the pressed cell is the moving end of the range. */
  #swapFocusAndCorner(): void {
    const [focus, corner] = [this.#corner, this.#focus];
    if (!focus || !corner) return;
    this.#focus = focus;
    this.#corner = corner;
    this.#render();
  }

  #cellDrag(event: MouseEvent): void {
    if (!this.#press || (event.buttons & 1) === 0) return;
    const position = this.#positionOf(event.target);
    if (!position) return;
    const start = this.#press.position;
    if (position.row === start.row && position.column === start.column && !this.#press.dragged)
      return;
    this.#press.dragged = true;
    this.#focus = this.#nearest(position);
    this.#corner = this.#nearest(start);
    this.#mode = "range";
    this.#render();
  }

  #release(): void {
    const press = this.#press;
    this.#press = null;
    if (!press || press.dragged || this.#destroyed) return;
    if (this.#locked) this.#select(press.position);
    else this.#edit(press.position, "end");
  }

  #editKey(event: KeyboardEvent): void {
    if (event.isComposing) return;
    const field = this.#field;
    const action = tableAction(event);
    if (action) {
      event.preventDefault();
      this.#run(action);
      return;
    }
    const { key, shiftKey: shift, ctrlKey: ctrl, metaKey: meta, altKey: alt } = event;
    const start = field.selectionStart;
    const end = field.selectionEnd;
    const length = field.value.length;
    if (event.code === "Tab" || key === "Tab") {
      event.preventDefault();
      this.#tab(shift);
      return;
    }
    if (key === "Enter") {
      event.preventDefault();
      if (ctrl) this.#run(shift ? "insert-row-above" : "insert-row-below");
      else if (shift && this.#focus && isParagraphColumn(this.#table, this.#focus.column)) {
        field.setRangeText("\\newline ", start, end, "end");
        field.dispatchEvent(new Event("input"));
      } else this.#down();
      return;
    }
    if (key === "Escape") {
      event.preventDefault();
      this.#leave("down");
      return;
    }
    if (ctrl && !alt && !shift && key.toLowerCase() === "a") {
      if (start === 0 && end === length) {
        event.preventDefault();
        this.#selectAll();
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
      this.#move(key, shift);
      return;
    }
    // A shortcut of the window (saving, switching file or mode) must find the text written.
    if (ctrl || meta || alt) this.#writeThrough();
  }

  #rangeKey(event: KeyboardEvent): void {
    const action = tableAction(event);
    if (action) {
      event.preventDefault();
      this.#run(action);
      return;
    }
    const { key, shiftKey: shift, ctrlKey: ctrl, metaKey: meta, altKey: alt } = event;
    const range = this.#range();
    const several = range !== null && (range.bottom > range.top || range.right > range.left);
    if (key.startsWith("Arrow")) {
      event.preventDefault();
      if (several && !shift && this.#focus) this.#select(this.#focus);
      else this.#move(key, shift && !this.#locked);
    } else if (event.code === "Tab" || key === "Tab") {
      event.preventDefault();
      this.#tab(shift);
    } else if ((key === "Enter" || key === "F2") && this.#focus) {
      event.preventDefault();
      if (!this.#locked) this.#edit(this.#focus, "end");
    } else if (key === "Escape") {
      event.preventDefault();
      this.#leave("down");
    } else if ((key === "Backspace" || key === "Delete") && range && !this.#locked) {
      event.preventDefault();
      this.#change(clearCells(this.#table, range), this.#focus, "Cleared the cells");
      if (this.#focus) this.#select(this.#focus, this.#corner);
    } else if (ctrl && !alt && key.toLowerCase() === "a") {
      event.preventDefault();
      this.#selectAll();
    } else if (key.length === 1 && !ctrl && !meta && !alt && this.#focus && !this.#locked) {
      event.preventDefault();
      this.#edit(this.#focus, "end", key);
      this.#scheduleWriteThrough();
    }
  }

  #toolbarKey(event: KeyboardEvent): void {
    const action = tableAction(event);
    if (action === "undo" || action === "redo") {
      event.preventDefault();
      this.#run(action);
      return;
    }
    const buttons = this.#toolbarButtons();
    const index = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const go = (to: number) => {
      const target = buttons[(to + buttons.length) % buttons.length];
      for (const made of buttons) made.tabIndex = made === target ? 0 : -1;
      target?.focus();
    };
    switch (event.key) {
      case "ArrowLeft":
        go(index - 1);
        break;
      case "ArrowRight":
        go(index + 1);
        break;
      case "Home":
        go(0);
        break;
      case "End":
        go(buttons.length - 1);
        break;
      case "Escape":
      case "ArrowUp":
      case "Tab":
        this.#returnToCells();
        break;
      default:
        return;
    }
    event.preventDefault();
  }

  #focusToolbar(): void {
    if (this.#focus) {
      this.#remembered = {
        position: this.#focus,
        start: this.#field.selectionStart,
        end: this.#field.selectionEnd,
        text: this.#mode === "edit" ? this.#editText : null,
      };
    }
    this.#writeThrough();
    const buttons = this.#toolbarButtons();
    const target = buttons.find((it) => it.tabIndex === 0) ?? buttons[0];
    target?.focus();
  }

  // ---- Moving ----

  #anchors(): Position[] {
    const anchors: Position[] = [];
    this.#table.rows.forEach((row, rowIndex) =>
      row.cells.forEach((cell, column) => cell && anchors.push({ row: rowIndex, column })),
    );
    return anchors;
  }

  #tab(back: boolean): void {
    if (!this.#focus) return;
    const anchors = this.#anchors();
    const index = anchors.findIndex(
      ({ row, column }) => row === this.#focus!.row && column === this.#focus!.column,
    );
    const next = anchors[index + (back ? -1 : 1)];
    if (next) {
      if (this.#locked) this.#select(next);
      else this.#edit(next, "all");
      this.#sticky = next.column;
    } else if (back) this.#focusToolbar();
    else if (!this.#locked) this.#addRow();
  }

  #down(): void {
    if (!this.#focus) return;
    const cell = this.#cellAt(this.#focus);
    const below = this.#focus.row + (cell?.rowspan ?? 1);
    if (below < this.#table.rows.length) this.#edit({ row: below, column: this.#sticky }, "end");
    else this.#addRow();
  }

  #move(key: string, extend: boolean): void {
    if (!this.#focus) return;
    const moving = extend && this.#mode === "range" && this.#corner ? this.#focus : this.#focus;
    const cell = this.#cellAt(moving);
    let target: Position;
    switch (key) {
      case "ArrowLeft":
        if (moving.column === 0) return;
        target = { row: moving.row, column: moving.column - 1 };
        break;
      case "ArrowRight": {
        const right = moving.column + (cell?.colspan ?? 1);
        if (right >= this.#table.spec.columns.length) return;
        target = { row: moving.row, column: right };
        break;
      }
      case "ArrowUp":
        if (moving.row === 0) {
          const field = this.#captionRow.querySelector("input");
          if (field && !this.#captionRow.hidden && !this.#locked) {
            this.#writeThrough();
            field.focus();
          } else this.#leave("up");
          return;
        }
        target = { row: moving.row - 1, column: this.#sticky };
        break;
      default: {
        const below = moving.row + (cell?.rowspan ?? 1);
        if (below >= this.#table.rows.length) {
          this.#leave("down");
          return;
        }
        target = { row: below, column: this.#sticky };
      }
    }
    const position = this.#nearest(target);
    if (key === "ArrowLeft" || key === "ArrowRight") this.#sticky = position.column;
    if (extend) {
      const corner = this.#corner ?? this.#focus;
      this.#select(position, corner);
    } else if (this.#mode === "range" || this.#locked) this.#select(position);
    else return this.#edit(position, key === "ArrowRight" ? "start" : "end");
    // The moved focus shows, also in a long table.
    const focused = this.#grid.querySelector(
      `[data-row="${this.#focus.row}"][data-column="${this.#focus.column}"]`,
    );
    focused?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }

  #selectAll(): void {
    const { rows, spec } = this.#table;
    if (rows.length === 0) return;
    this.#select({ row: rows.length - 1, column: spec.columns.length - 1 }, { row: 0, column: 0 });
  }

  #leave(direction: "up" | "down"): void {
    this.#writeThrough();
    this.#mode = "none";
    this.#focus = this.#corner = null;
    this.#block.leave(direction);
  }

  // ---- Actions ----

  #run(action: TableAction): void {
    if (action === "undo" || action === "redo") {
      this.#writeThrough();
      if (action === "undo") this.#block.undo();
      else this.#block.redo();
      return;
    }
    if (action === "toolbar") {
      this.#focusToolbar();
      return;
    }
    if (this.#locked) return;
    this.#writeThrough();
    const acted = this.#acted();
    if (!acted || !this.#focus) return;
    const table = this.#table;
    const focus = this.#focus;
    const rows = this.#table.rows.length;
    const columns = this.#table.spec.columns.length;
    switch (action) {
      case "insert-row-above":
        return this.#change(
          insertRow(table, acted.top),
          { row: acted.top, column: 0 },
          "Inserted a row above",
        );
      case "insert-row-below":
        return this.#change(
          insertRow(table, acted.bottom + 1),
          { row: acted.bottom + 1, column: 0 },
          "Inserted a row below",
        );
      case "insert-column-left":
        return this.#change(
          insertColumn(table, acted.left),
          { row: focus.row, column: acted.left },
          "Inserted a column on the left",
        );
      case "insert-column-right":
        return this.#change(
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
        return this.#change(result, { row: acted.top, column: focus.column }, sentence, refused);
      }
      case "delete-column": {
        let result: Table | null = table;
        for (let column = acted.right; column >= acted.left && result; column--)
          result = deleteColumn(result, column);
        const sentence = acted.right > acted.left ? "Deleted columns" : "Deleted the column";
        return this.#change(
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
        return this.#moveTrack("row", acted.top, to, { row: to, column: focus.column }, sentence);
      }
      case "move-column-left":
      case "move-column-right": {
        const left = action === "move-column-left";
        const to = acted.left + (left ? -1 : 1);
        if (to < 0 || to >= columns) return;
        const sentence = left ? "Moved the column left" : "Moved the column right";
        return this.#moveTrack("column", acted.left, to, { row: focus.row, column: to }, sentence);
      }
      case "merge": {
        const several = acted.bottom > acted.top || acted.right > acted.left;
        if (this.#mode === "range" && several && canMerge(table, acted)) {
          return this.#change(
            mergeCells(table, acted),
            { row: acted.top, column: acted.left },
            "Merged the cells",
          );
        }
        return this.#change(splitCell(table, focus.row, focus.column), focus, "Split the cell");
      }
      case "row-menu":
        return this.#openMenu("row", focus.row, this.#gripElement("row", focus.row));
      case "column-menu":
        return this.#openMenu("column", focus.column, this.#gripElement("column", focus.column));
    }
  }

  #addRow(): void {
    if (this.#locked) return;
    this.#writeThrough();
    const index = this.#table.rows.length;
    const result = insertRow(this.#table, index);
    if (!result || !this.#apply(result)) return;
    this.#edit({ row: index, column: 0 }, "all");
    announce("Added a row");
  }

  #addColumn(): void {
    if (this.#locked) return;
    this.#writeThrough();
    const index = this.#table.spec.columns.length;
    const result = insertColumn(this.#table, index);
    if (!result || !this.#apply(result)) return;
    this.#edit({ row: 0, column: index }, "all");
    announce("Added a column");
  }

  #toggleHeaderRule(): void {
    this.#writeThrough();
    const on = !headerRule(this.#table);
    const result = setHeaderRule(this.#table, on);
    if (result && result !== this.#table && this.#apply(result)) {
      announce(on ? "Added a header rule" : "Removed the header rule");
    }
  }

  #setRuleStyle(style: RuleStyle): void {
    this.#writeThrough();
    const result = setRuleStyle(this.#table, style);
    if (result !== this.#table && this.#apply(result)) {
      announce(RULE_STYLES.find(([name]) => name === style)![3]);
    }
  }

  // ---- Clipboard ----

  #copy(event: ClipboardEvent, cut: boolean): void {
    const range = this.#range();
    if (!range || !event.clipboardData) return;
    event.preventDefault();
    const text = cellsText(this.#table, range);
    event.clipboardData.setData("text/plain", text);
    rememberCopy(text);
    if (cut && !this.#locked) {
      this.#change(clearCells(this.#table, range), this.#focus, "Cut the cells");
      if (this.#focus) this.#select(this.#focus, this.#corner);
    }
  }

  #paste(event: ClipboardEvent): void {
    const data = event.clipboardData;
    if (!data || this.#locked || !this.#focus) return;
    const pasted = pastedCells(data.getData("text/plain"), data.getData("text/html"));
    if ("value" in pasted) {
      // In a cell being edited a single value is ordinary typing.
      if (this.#mode === "edit") return;
      event.preventDefault();
      const { row, column } = this.#focus;
      this.#change(setCellContent(this.#table, row, column, pasted.value), this.#focus, "Pasted");
      this.#select(this.#focus);
      return;
    }
    event.preventDefault();
    this.#writeThrough(false);
    const range = this.#range();
    const top = this.#mode === "range" && range ? range.top : this.#focus.row;
    const left = this.#mode === "range" && range ? range.left : this.#focus.column;
    const { cells } = pasted;
    const width = Math.max(...cells.map((row) => row.length));
    const result = pasteCells(this.#table, top, left, cells);
    if (!result) return;
    if (!this.#apply(result, false)) return;
    this.#select(
      { row: top + cells.length - 1, column: left + width - 1 },
      { row: top, column: left },
    );
    announce(`Pasted ${cells.length} by ${width} cells`);
  }

  // ---- Grips and menus ----

  #gripElement(kind: Track, index: number): HTMLElement | null {
    const label = kind === "row" ? `Row ${index + 1} options` : `Column ${index + 1} options`;
    return this.#grid.querySelector<HTMLElement>(`[aria-label="${label}"]`);
  }

  #gripPress(event: MouseEvent, kind: Track, index: number, grip: HTMLElement): void {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    dragGrip(event, {
      kind,
      index,
      root: this.root,
      grips: () => [...this.#grid.querySelectorAll<HTMLElement>(`.cm-table-${kind}-grip`)],
      locked: this.#locked,
      allows: (target) => !!moveTrack(this.#table, kind, index, target),
      click: () => {
        if (this.#menu?.kind === kind && this.#menu.index === index) this.#closeMenu(true);
        else this.#openMenu(kind, index, grip);
      },
      drop: (target) => {
        this.#closeMenu(false);
        if (target === index) return;
        this.#writeThrough();
        const focus = kind === "row" ? { row: target, column: 0 } : { row: 0, column: target };
        const done = `Moved ${kind} ${index + 1} to position ${target + 1}`;
        this.#moveTrack(kind, index, target, focus, done);
      },
    });
  }

  #openMenu(kind: Track, index: number, at: HTMLElement | null): void {
    this.#closeMenu(false);
    this.#writeThrough();
    const table = this.#table;
    const rows = table.rows.length;
    const columns = table.spec.columns.length;
    const wholeTrack = (): [Position, Position] =>
      kind === "row"
        ? [
            { row: index, column: 0 },
            { row: index, column: columns - 1 },
          ]
        : [
            { row: 0, column: index },
            { row: rows - 1, column: index },
          ];
    const [firstCell, lastCell] = wholeTrack();
    this.#select(lastCell, firstCell);
    const menu = trackMenu(table, kind, index, {
      act: (action) => {
        this.#closeMenu(false);
        this.#focus = this.#nearest(firstCell);
        this.#corner = lastCell;
        this.#run(action);
      },
      setRules: (change) => {
        this.#closeMenu(false);
        if (change === "header") this.#toggleHeaderRule();
        else this.#setRuleStyle(change);
        this.#select(firstCell);
      },
      align: (alignment, width) => {
        const size = alignment === "paragraph" ? width.trim() || "3cm" : undefined;
        const result = setColumnAlignment(this.#table, index, alignment, size);
        if (result && result !== this.#table && this.#apply(result))
          announce("Changed the column alignment");
        if (alignment === "paragraph") {
          this.#openMenu("column", index, this.#gripElement("column", index));
          return;
        }
        this.#closeMenu(false);
        this.#select({ row: 0, column: index });
      },
      close: () => this.#closeMenu(true),
    });
    document.body.append(menu);
    this.#menu = { kind, index, element: menu };
    placeMenu(menu, at ?? this.root);
    setTimeout(() => {
      if (this.#menu?.element !== menu) return;
      document.addEventListener("mousedown", this.#closeMenuOnOutside, true);
      window.addEventListener("resize", this.#closeMenuOnResize);
      window.addEventListener("blur", this.#closeMenuOnResize);
    });
    this.#paintGripsOpen();
  }

  #paintGripsOpen(): void {
    for (const grip of this.#grid.querySelectorAll(".cm-table-grip"))
      grip.classList.remove("cm-table-grip-open");
    if (this.#menu) {
      this.#gripElement(this.#menu.kind, this.#menu.index)?.classList.add("cm-table-grip-open");
    }
  }

  #closeMenu(returnFocus: boolean): void {
    if (!this.#menu) return;
    this.#menu.element.remove();
    this.#menu = null;
    document.removeEventListener("mousedown", this.#closeMenuOnOutside, true);
    window.removeEventListener("resize", this.#closeMenuOnResize);
    window.removeEventListener("blur", this.#closeMenuOnResize);
    this.#paintGripsOpen();
    if (returnFocus && this.#focus) this.#select(this.#focus, this.#corner);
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
