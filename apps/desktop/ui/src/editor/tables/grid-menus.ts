/**
 * The grips of a grid's rows and columns: a press that opens or closes a grip's menu, a drag
 * that moves its row or column, and the open menu's life until a choice, a press outside or a
 * resize closes it.
 */
import { announce } from "@/kit/announce";
import { setColumnAlignment } from "@/latex/tables/operations";
import { dragGrip } from "./dragging";
import type { Grid, Position } from "./grid";
import { runAction, setRules } from "./grid-actions";
import { moveTrack, placeMenu, trackMenu, type Track } from "./menus";

export class GripMenus {
  #menu: { kind: Track; index: number; element: HTMLElement } | null = null;
  readonly #closeOnOutside = (event: Event) => {
    const menu = this.#menu;
    const target = event.target as Node;
    if (!menu || menu.element.contains(target)) return;
    // A press on the menu's own grip closes it when released, as a click on it should.
    if (this.grid.view.gripElement(menu.kind, menu.index)?.contains(target)) return;
    this.close(false);
    // The focus was in the menu, outside the grid: whether it left the grid shows once it moved.
    setTimeout(() => this.grid.checkFocus());
  };
  readonly #closeOnResize = () => this.close(false);

  constructor(private readonly grid: Grid) {}

  get isAnyOpen(): boolean {
    return this.#menu !== null;
  }

  isOpen(kind: Track, index: number): boolean {
    return this.#menu?.kind === kind && this.#menu.index === index;
  }

  /** Whether `node` stands in the open menu. */
  contains(node: Node | null): boolean {
    return !!this.#menu?.element.contains(node);
  }

  /** A press on a grip: a click opens or closes its menu, a drag moves its row or column. */
  press(event: MouseEvent, kind: Track, index: number, grip: HTMLElement): void {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    const { grid } = this;
    dragGrip(event, {
      kind,
      index,
      root: grid.view.root,
      grips: () => [...grid.view.cells.querySelectorAll<HTMLElement>(`.cm-table-${kind}-grip`)],
      locked: grid.locked,
      allows: (target) => !!moveTrack(grid.table, kind, index, target),
      click: () => {
        if (this.isOpen(kind, index)) this.close(true);
        else this.open(kind, index, grip);
      },
      drop: (target) => {
        this.close(false);
        if (target === index) return;
        grid.writer.writeThrough();
        const focus = kind === "row" ? { row: target, column: 0 } : { row: 0, column: target };
        const done = `Moved ${kind} ${index + 1} to position ${target + 1}`;
        grid.writer.moveTrack(kind, index, target, focus, done);
      },
    });
  }

  /** Opens the menu of a row or column at its grip, with the whole row or column selected. */
  open(kind: Track, index: number, at: HTMLElement | null): void {
    const { grid } = this;
    this.close(false);
    grid.writer.writeThrough();
    const table = grid.table;
    const rows = table.rows.length;
    const columns = table.spec.columns.length;
    const [firstCell, lastCell]: [Position, Position] =
      kind === "row"
        ? [
            { row: index, column: 0 },
            { row: index, column: columns - 1 },
          ]
        : [
            { row: 0, column: index },
            { row: rows - 1, column: index },
          ];
    grid.select(lastCell, firstCell);
    const menu = trackMenu(table, kind, index, {
      act: (action) => {
        this.close(false);
        grid.focus = grid.nearest(firstCell);
        grid.corner = lastCell;
        runAction(grid, action);
      },
      setRules: (change) => {
        this.close(false);
        setRules(grid, change);
        grid.select(firstCell);
      },
      align: (alignment, width) => {
        const size = alignment === "paragraph" ? width.trim() || "3cm" : undefined;
        const result = setColumnAlignment(grid.table, index, alignment, size);
        if (result && result !== grid.table && grid.writer.apply(result))
          announce("Changed the column alignment");
        if (alignment === "paragraph") {
          this.open("column", index, grid.view.gripElement("column", index));
          return;
        }
        this.close(false);
        grid.select({ row: 0, column: index });
      },
      close: () => this.close(true),
    });
    document.body.append(menu);
    this.#menu = { kind, index, element: menu };
    placeMenu(menu, at ?? grid.view.root);
    setTimeout(() => {
      if (this.#menu?.element !== menu) return;
      document.addEventListener("mousedown", this.#closeOnOutside, true);
      window.addEventListener("resize", this.#closeOnResize);
      window.addEventListener("blur", this.#closeOnResize);
    });
    this.#paintGripsOpen();
  }

  #paintGripsOpen(): void {
    const { view } = this.grid;
    for (const grip of view.cells.querySelectorAll(".cm-table-grip"))
      grip.classList.remove("cm-table-grip-open");
    if (this.#menu) {
      view.gripElement(this.#menu.kind, this.#menu.index)?.classList.add("cm-table-grip-open");
    }
  }

  /** Closes the open menu; with `returnFocus`, the grid's selection takes the focus back. */
  close(returnFocus: boolean): void {
    if (!this.#menu) return;
    this.#menu.element.remove();
    this.#menu = null;
    document.removeEventListener("mousedown", this.#closeOnOutside, true);
    window.removeEventListener("resize", this.#closeOnResize);
    window.removeEventListener("blur", this.#closeOnResize);
    this.#paintGripsOpen();
    const { grid } = this;
    if (returnFocus && grid.focus) grid.select(grid.focus, grid.corner);
  }
}
