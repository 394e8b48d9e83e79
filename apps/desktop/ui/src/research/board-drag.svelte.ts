// A press that carries something across the canvas: the view, the selected cards or a group.

/** How far the pointer may wander, in screen pixels, before a press counts as a drag. */
const CLICK_SLOP = 4;

export type DragKind = "pan" | "cards" | "group" | "marquee";

/** What a press did once it ends: its kind, and how far it moved in world units, if at all. */
export interface DragEnd {
  kind: DragKind;
  moved: { x: number; y: number } | null;
}

export class BoardDrag {
  /** The cards that follow the pointer, and how far they have come, in world units. */
  moving = $state.raw(new Set<string>());
  shift = $state.raw({ x: 0, y: 0 });
  // Plain, so that a move of the pointer touches only the cards that move.
  #press: { kind: DragKind; x: number; y: number; dx: number; dy: number } | null = null;

  get active(): boolean {
    return this.#press !== null;
  }

  start(kind: DragKind, x: number, y: number, moving: Iterable<string> = []): void {
    this.#press = { kind, x, y, dx: 0, dy: 0 };
    this.moving = new Set(moving);
  }

  /** Follows the pointer. A pan answers how far to move the view since the last move. */
  move(x: number, y: number, zoom: number): { dx: number; dy: number } | null {
    const press = this.#press;
    if (!press) return null;
    const dx = x - press.x;
    const dy = y - press.y;
    if (press.kind === "pan") {
      this.#press = { ...press, x, y };
      return { dx, dy };
    }
    this.#press = { ...press, dx, dy };
    if (press.kind !== "marquee") this.shift = { x: dx / zoom, y: dy / zoom };
    return null;
  }

  end(zoom: number): DragEnd | null {
    const press = this.#press;
    this.#press = null;
    this.moving = new Set();
    this.shift = { x: 0, y: 0 };
    if (!press) return null;
    const moved = Math.hypot(press.dx, press.dy) > CLICK_SLOP;
    return { kind: press.kind, moved: moved ? { x: press.dx / zoom, y: press.dy / zoom } : null };
  }
}
