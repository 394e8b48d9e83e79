/** Pressing a grid's cells: a press selects, a drag selects a range, a click edits. */
import type { Grid, Position } from "./grid";

export class CellPointer {
  #press: { position: Position; dragged: boolean } | null = null;

  constructor(private readonly grid: Grid) {}

  press(event: MouseEvent): void {
    const { grid } = this;
    const position = grid.view.positionOf(event.target);
    if (event.button !== 0 || !position) return;
    if ((event.target as Element).closest(".cm-table-edit")) return;
    event.preventDefault();
    if (event.shiftKey && grid.focus) {
      grid.select(grid.focus, position);
      // The pressed cell is the moving end of the range.
      const [focus, corner] = [grid.corner, grid.focus];
      if (!focus || !corner) return;
      grid.focus = focus;
      grid.corner = corner;
      grid.view.render();
      return;
    }
    this.#press = { position, dragged: false };
    // Up and Down from a clicked cell stay in its column.
    grid.sticky = position.column;
    grid.select(position);
  }

  drag(event: MouseEvent): void {
    const { grid } = this;
    if (!this.#press || (event.buttons & 1) === 0) return;
    const position = grid.view.positionOf(event.target);
    if (!position) return;
    const start = this.#press.position;
    if (position.row === start.row && position.column === start.column && !this.#press.dragged)
      return;
    this.#press.dragged = true;
    grid.focus = grid.nearest(position);
    grid.corner = grid.nearest(start);
    grid.mode = "range";
    grid.view.render();
  }

  release(): void {
    const { grid } = this;
    const press = this.#press;
    this.#press = null;
    if (!press || press.dragged || grid.destroyed) return;
    if (grid.locked) grid.select(press.position);
    else grid.edit(press.position, "end");
  }
}
