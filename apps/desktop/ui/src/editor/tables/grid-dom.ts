/**
 * Drawing a grid: its cells, grips, rules and bars, the field of the cell being edited, and of a
 * long table the rows in view. Drawing keeps the nodes that stay as they were.
 */
import { classNames, element, withAttributes } from "@/kit/element";
import { cellsText, isParagraphColumn } from "@/latex/tables/operations";
import {
  breakPoints,
  cellColour,
  cellPieces,
  rowColour,
  type CellPiece,
  type MacroLookup,
} from "@/latex/tables/pieces";
import { ruleStyle } from "@/latex/tables/table";
import type { Grid, Position, TableBlock } from "./grid";
import { addColumn } from "./grid-actions";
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
import type { Track } from "./menus";

/** The height of a row not drawn yet, until drawn rows tell better: one line of text and padding. */
const FIRST_ROW_HEIGHT = 29;
/** The room a growing cell field takes beyond its text, in the hidden mirror: six digits. */
const FIELD_SPARE = "000000";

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

/** The grid's nodes, and the drawing of its state into them. */
export class GridView {
  readonly cells = element("div", "cm-table-cells");
  /**
   * Scrolls a grid wider than the editor sideways. A block of its own: a grid container that
   * scrolls leaves its scroll bar no height of its own here, and scrolls down past its last rule.
   */
  readonly scroller = element("div", "cm-table-scroller", this.cells);
  /** Of a locked table, the rows from the one the grid can't read, as their text. */
  readonly unread = element("pre", "cm-table-unread");
  readonly field = element("textarea", "cm-table-field");
  readonly mirror = element("span", "cm-table-mirror");
  readonly editBox = element("div", "cm-table-edit", this.mirror, this.field);
  readonly rangeField = element("textarea", "cm-table-range-field");
  readonly root: HTMLElement;
  /** True while drawing, when the focus moving between the grid's own nodes means nothing. */
  rendering = false;
  /** The nodes drawn last, by their look, to be used again while the project's macros stay. */
  #drawn = new Map<string, HTMLElement[]>();
  #macros: MacroLookup | null = null;
  /** The rows of a long table that are drawn, and the height given to the others. */
  #window: RowWindow = { first: 0, last: WINDOWED_FROM };
  #rowHeight = FIRST_ROW_HEIGHT;
  #viewCheck = 0;
  /** The width at which each wrapping cell was last seen, to lay the rows out when it changes. */
  #wrapWidths = new WeakMap<Element, number>();
  #refit = 0;
  readonly #wrapResizes =
    typeof ResizeObserver === "undefined"
      ? null
      : new ResizeObserver((entries) => this.#refitRows(entries));
  #widthCheck = 0;
  readonly #scrollerResizes =
    typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => this.#checkWidth());
  /** A scroll or resize anywhere may bring other rows of a long table into view. */
  readonly onView = () => {
    if (this.#viewCheck || this.grid.destroyed) return;
    this.#viewCheck = requestAnimationFrame(() => {
      this.#viewCheck = 0;
      this.#followView();
    });
  };

  constructor(private readonly grid: Grid) {
    this.root = element(
      "div",
      "cm-table",
      grid.caption.row,
      this.scroller,
      this.unread,
      grid.toolbar.element,
      this.rangeField,
    );
    this.field.rows = 1;
    this.field.spellcheck = true;
    this.rangeField.setAttribute("aria-label", "Selected cells");
    this.rangeField.tabIndex = -1;
    // Pressed, the rows' source takes the focus itself: in the editor's text, the editor would
    // put its own caret in place of the selection being made there.
    this.unread.tabIndex = -1;
    this.cells.setAttribute("role", "grid");
    this.#scrollerResizes?.observe(this.scroller);
  }

  destroy(): void {
    cancelAnimationFrame(this.#viewCheck);
    cancelAnimationFrame(this.#refit);
    cancelAnimationFrame(this.#widthCheck);
    this.#wrapResizes?.disconnect();
    this.#scrollerResizes?.disconnect();
    this.root.remove();
  }

  get #windowed(): boolean {
    return this.grid.table.rows.length > WINDOWED_FROM;
  }

  /** Where each row starts in the grid as laid out, with the end of the last; null before layout. */
  #rowTops(): { tops: number[]; sizes: number[] } | null {
    const sizes = getComputedStyle(this.cells).gridTemplateRows.split(" ").map(parseFloat);
    const { rowTrack } = rowTracks(this.grid.table);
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
    const box = this.cells.getBoundingClientRect();
    const clamp = (y: number) => Math.max(0, Math.min(box.height, y));
    const from = clamp(-box.top);
    const next = rowWindow(this.#window, laidOut.tops, from, clamp(window.innerHeight - box.top));
    if (next === this.#window) return;
    const anchor = rowAt(laidOut.tops, from);
    const before = box.top + laidOut.tops[anchor];
    this.#window = next;
    this.render();
    const after = this.#rowTops();
    const moved = after ? this.cells.getBoundingClientRect().top + after.tops[anchor] - before : 0;
    if (Math.abs(moved) >= 0.5) {
      const scroller = scrollingParent(this.root);
      if (scroller) scroller.scrollTop += moved;
    }
  }

  /** Draws the grid's state, keeping the focus and the caret where they were. */
  render(): void {
    if (this.grid.destroyed) return;
    const hadFocus = document.activeElement;
    const selection = [this.field.selectionStart, this.field.selectionEnd];
    this.rendering = true;
    try {
      this.#paint();
    } finally {
      if (hadFocus === this.field && this.grid.mode === "edit") {
        this.field.focus({ preventScroll: true });
        this.field.setSelectionRange(selection[0], selection[1]);
      } else if (hadFocus === this.rangeField && this.grid.mode === "range") {
        this.rangeField.focus({ preventScroll: true });
        this.rangeField.select();
      }
      this.rendering = false;
    }
  }

  #paint(): void {
    const grid = this.grid;
    const table = grid.table;
    const block = grid.block;
    this.unread.textContent = table.unread;
    this.unread.hidden = table.unread === "";
    const { columns, separators } = table.spec;
    const style = ruleStyle(table);
    const plain = style === "none" && separators.every((separator) => barsOf(separator) === 0);
    const active = grid.hasFocus || grid.mode === "edit";
    const hidden = active ? new Set<number>() : hiddenColumns(table);
    const fill =
      columns.some((column) => column.align === "fill") ||
      /\\extracolsep\{\\fill\}/.test(table.specRaw);
    this.root.className = classNames("cm-table", {
      "cm-table-centered": block.centered,
      "cm-table-focused": grid.hasFocus,
      "cm-table-guides": grid.hasFocus && style !== "lines",
      "cm-table-fill": fill,
      "cm-table-compact": plain && !grid.hasFocus,
      "cm-table-floating": plain && grid.hasFocus,
      "cm-table-locked": grid.locked,
    });
    const isDrawn = this.#drawnRows();
    const tracks = rowTracks(table, (row) => (isDrawn(row) ? "auto" : `${this.#rowHeight}px`));
    if (this.cells.style.gridTemplateRows !== tracks.rows)
      this.cells.style.gridTemplateRows = tracks.rows;
    this.cells.style.gridTemplateColumns = [
      `${GRIP_TRACK}px`,
      ...columns.map((column, index) => (hidden.has(index) ? "0px" : columnTrack(column))),
      `${ADD_TRACK}px`,
    ].join(" ");
    withAttributes(this.cells, {
      "aria-rowcount": String(table.rows.length),
      "aria-colcount": String(columns.length),
      "aria-readonly": String(grid.locked),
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
    const drawn = this.#macros === block.macros ? this.#drawn : new Map();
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
      const open = grid.menus.isOpen(kind, index);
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
    if (!grid.locked) {
      const add = reuse("add column", () => {
        const made = withAttributes(element("button", "cm-table-add-column", "+"), {
          type: "button",
          "aria-label": "Add a column",
          title: "Add a column",
        });
        made.addEventListener("mousedown", (event) => event.preventDefault());
        made.addEventListener("click", () => addColumn(grid));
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
    const range = grid.mode === "range" ? grid.range() : null;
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
          grid.focus?.row === rowIndex && grid.focus.column === columnIndex && grid.mode !== "none";
        const inRange =
          several &&
          range!.top <= rowIndex &&
          rowIndex <= range!.bottom &&
          range!.left <= columnIndex &&
          columnIndex <= range!.right;
        const align =
          (cell.columnSpec !== null && specAlignment(cell.columnSpec)) || columns[columnIndex].text;
        const wraps = cell.colspan === 1 && isParagraphColumn(table, columnIndex);
        const editing = focused && grid.mode === "edit";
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
          if (!editing) node.append(...pieceNodes(cellPieces(cell.content, block.macros), block));
          return node;
        });
        if (editing) this.#placeField(node, rowIndex, columnIndex, wraps);
        if (wraps) this.#wrapResizes?.observe(node);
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
    this.#macros = block.macros;
    placeChildren(this.cells, [...parts, ...rowGrips, ...cells]);
    if (grid.mode === "range" && grid.focus) {
      this.rangeField.value = cellsText(table, range ?? grid.range()!);
    }
    grid.caption.paint();
    grid.toolbar.paint();
    if (this.#windowed) this.onView();
    this.#checkWidth();
  }

  /**
   * A grid wider than its box keeps room for the sideways scroll bar below its last row. Left to
   * appear by itself, WebKit at times lays the bar over that row without giving it height.
   */
  #checkWidth(): void {
    if (this.#widthCheck || this.grid.destroyed) return;
    this.#widthCheck = requestAnimationFrame(() => {
      this.#widthCheck = 0;
      const { scroller } = this;
      scroller.classList.toggle(
        "cm-table-scroller-wide",
        scroller.scrollWidth > scroller.clientWidth,
      );
    });
  }

  /**
   * When a wrapping cell's width changes, with the window's or its neighbours' text, WebKit keeps
   * the heights its rows had, and the text wrapped anew runs over the rows below: laying out the
   * rows again gives them their heights.
   */
  #refitRows(entries: ResizeObserverEntry[]): void {
    let changed = false;
    for (const { target, contentRect } of entries) {
      if (!target.isConnected) this.#wrapResizes?.unobserve(target);
      else if (this.#wrapWidths.get(target) !== contentRect.width) changed = true;
      this.#wrapWidths.set(target, contentRect.width);
    }
    if (!changed || this.#refit) return;
    // After the observer's turn: rows that change there would be a loop of its own.
    this.#refit = requestAnimationFrame(() => {
      this.#refit = 0;
      const rows = this.cells.style.gridTemplateRows;
      this.cells.style.gridTemplateRows = `${rows} 0px`;
      void this.cells.offsetHeight;
      this.cells.style.gridTemplateRows = rows;
    });
  }

  /** Whether a row is drawn: every row of a short table, else those in the window and the focus's. */
  #drawnRows(): (row: number) => boolean {
    const { grid } = this;
    const rows = grid.table.rows.length;
    if (!this.#windowed) return (row) => row >= 0 && row < rows;
    const first = Math.min(this.#window.first, Math.max(0, rows - 1));
    const last = Math.min(this.#window.last, rows);
    const kept: [number, number][] = [];
    for (const position of [grid.focus, grid.corner]) {
      const cell = position && grid.cellAt(position);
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
    const { editText } = this.grid;
    if (this.field.value !== editText) this.field.value = editText;
    const mirrored = editText + "\u200b";
    if (this.mirror.textContent !== mirrored) this.mirror.textContent = mirrored;
    this.field.setAttribute("aria-label", `Cell ${row + 1}, ${column + 1}`);
    this.editBox.classList.toggle("cm-table-edit-wrap", wraps);
    if (this.editBox.parentNode !== node) node.replaceChildren(this.editBox);
  }

  /**
   * Widens the field once the text no longer fits. Growing the field lays out the whole grid
   * again, so the mirror that sizes it keeps its old text while the new one fits, and takes some
   * room to spare when it changes; drawing the grid gives it the text alone again. In a column
   * squeezed by a narrow window the field scrolls, and the mirror grows only past its own text.
   */
  fitField(): void {
    const { field, mirror } = this;
    const { scrollWidth: width, scrollHeight: height } = field;
    if (width <= field.clientWidth && height <= field.clientHeight) return;
    if (width <= mirror.scrollWidth && height <= mirror.scrollHeight) return;
    const wraps = this.editBox.classList.contains("cm-table-edit-wrap");
    mirror.textContent = this.grid.editText + (wraps ? "\u200b" : FIELD_SPARE);
  }

  #grip(kind: Track, index: number, label: string, mark: string): HTMLElement {
    const open = this.grid.menus.isOpen(kind, index);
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
    grip.addEventListener("mousedown", (event) => this.grid.menus.press(event, kind, index, grip));
    return grip;
  }

  /** The grip of a row or column as drawn, when it is. */
  gripElement(kind: Track, index: number): HTMLElement | null {
    const label = kind === "row" ? `Row ${index + 1} options` : `Column ${index + 1} options`;
    return this.cells.querySelector<HTMLElement>(`[aria-label="${label}"]`);
  }

  /** The position of the cell that holds `target`, when it is one of this grid's. */
  positionOf(target: EventTarget | null): Position | null {
    const cell = (target as Element | null)?.closest?.(".cm-table-cell") as HTMLElement | null;
    if (!cell || !this.cells.contains(cell)) return null;
    return { row: Number(cell.dataset.row), column: Number(cell.dataset.column) };
  }

  /** Brings the focus cell into view, also in a long table. */
  showFocus(): void {
    const focus = this.grid.focus;
    if (!focus) return;
    const focused = this.cells.querySelector(
      `[data-row="${focus.row}"][data-column="${focus.column}"]`,
    );
    focused?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }
}
