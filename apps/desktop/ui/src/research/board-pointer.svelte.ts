// The mouse on the canvas: what a press lands on, and the drag, marquee or pan that follows.
import type { CardEntry } from "@/bridge/research";
import { followPress } from "@/kit/press-drag";
import type { BoardController } from "./board.svelte";
import type { PasteGuard } from "./board-keys";
import { BoardDrag } from "./board-drag.svelte";
import { wheelMove } from "./board-camera";
import { cardsInRect } from "./geometry";
import { BoardMarquee } from "./board-marquee.svelte";
import type { ResearchStore } from "./store.svelte";

type Point = { x: number; y: number };

export interface PointerHost {
  board: BoardController;
  store: ResearchStore;
  guard: PasteGuard;
  graphShown(): boolean;
  /** The canvas's element, which the pointer's points are taken against. */
  surface(): HTMLElement | undefined;
  /** A group's name pill was clicked without a drag. */
  groupClicked(group: string): void;
}

/** What a double-click on the canvas asks for. */
export type DoubleClick =
  | { does: "rename"; group: string }
  | { does: "edit"; card: CardEntry }
  | { does: "open"; card: CardEntry }
  | { does: "add"; point: Point; anchor: Point };

/** Presses on text fields and popovers are theirs. */
const OWN_PRESSES = "input, textarea, .popover";

export class BoardPointer {
  readonly drag = new BoardDrag();
  readonly marquee = new BoardMarquee();
  /** Space held outside text fields: a left drag pans. */
  spaceHeld = $state(false);
  /** Where the pointer rests on the canvas, so that what is pasted lands there. */
  at: Point | null = null;
  /** What the last press landed on: a double-click that follows names the board, not the card. */
  #pressed: { card?: string; group?: string } = {};
  readonly #host: PointerHost;

  constructor(host: PointerHost) {
    this.#host = host;
  }

  /** The world point under a point of the window. */
  worldPoint(clientX: number, clientY: number): Point {
    const { camera } = this.#host.board;
    const box = this.#host.surface()!.getBoundingClientRect();
    return {
      x: camera.x + (clientX - box.left) / camera.zoom,
      y: camera.y + (clientY - box.top) / camera.zoom,
    };
  }

  down(event: MouseEvent): void {
    const { board, store } = this.#host;
    // Other buttons open menus: holding the pointer would take their events from the card.
    if (this.#host.graphShown() || event.button > 1) return;
    const target = event.target as HTMLElement;
    if (target.closest(OWN_PRESSES)) return;
    const tile = target.closest<HTMLElement>("[data-card]");
    const pill = target.closest<HTMLElement>("[data-group]");
    this.#pressed = { card: tile?.dataset.card, group: pill?.dataset.group };
    const adding = event.shiftKey || event.ctrlKey;
    const pan = event.button === 1 || this.spaceHeld;
    if (pill && event.button === 0) {
      const cards = store.layout.groups.find((group) => group.id === pill.dataset.group)?.cards;
      this.drag.start("group", event.clientX, event.clientY, cards);
    } else if (!pan && !tile) {
      const base = adding ? board.selection : [];
      board.selection = base;
      this.marquee.start(this.worldPoint(event.clientX, event.clientY), base);
      this.drag.start("marquee", event.clientX, event.clientY);
    } else {
      if (tile && event.button === 0 && !pan) {
        const id = tile.dataset.card!;
        if (!board.selection.includes(id) || adding) board.select(id, adding);
      }
      this.drag.start(
        pan ? "pan" : "cards",
        event.clientX,
        event.clientY,
        pan ? [] : board.selection,
      );
    }
    followPress(this.#move, this.#up);
  }

  readonly #move = (event: MouseEvent) => {
    const { board } = this.#host;
    const pan = this.drag.move(event.clientX, event.clientY, board.camera.zoom);
    if (pan) return board.pan(pan.dx, pan.dy);
    const selection = this.marquee.extend(this.worldPoint(event.clientX, event.clientY), (rect) =>
      cardsInRect(board.shown, rect, board.heights),
    );
    if (selection) board.selection = selection;
  };

  readonly #up = (event: MouseEvent) => {
    const { board } = this.#host;
    this.#host.guard.pointerUp(event);
    const ended = this.drag.end(board.camera.zoom);
    this.marquee.end();
    const { card, group } = this.#pressed;
    if (ended?.kind === "cards" && ended.moved) {
      board.moveSelection(ended.moved.x, ended.moved.y);
    } else if (ended?.kind === "cards" && card && board.selection.includes(card)) {
      // The click opened the detail panel, which may lie over the card: bring it clear.
      board.reveal(card);
    } else if (ended?.kind === "group" && group) {
      if (ended.moved) board.moveGroup(group, ended.moved.x, ended.moved.y);
      else this.#host.groupClicked(group);
    }
  };

  wheel(event: WheelEvent, page: number): void {
    if (this.#host.graphShown()) return;
    event.preventDefault();
    const { board } = this.#host;
    const move = wheelMove(event, page);
    if ("panBy" in move) return board.pan(move.panBy.x, move.panBy.y);
    const box = this.#host.surface()!.getBoundingClientRect();
    board.zoomBy(move.zoomBy, { x: event.clientX - box.left, y: event.clientY - box.top });
  }

  /** What a double-click asks for; nothing in the graph, during a tidy preview or in a field. */
  doubleClicked(event: MouseEvent, previewing: boolean): DoubleClick | null {
    // During a tidy preview the board shows what applying would make: nothing there is edited.
    if (this.#host.graphShown() || previewing) return null;
    if ((event.target as HTMLElement).closest(OWN_PRESSES)) return null;
    const { card: id, group } = this.#pressed;
    const card = id ? this.#host.store.card(id) : undefined;
    if (group) return { does: "rename", group };
    if (card)
      return { does: card.kind === "note" || card.kind === "quote" ? "edit" : "open", card };
    if (id) return null;
    const anchor = { x: event.clientX, y: event.clientY };
    return { does: "add", point: this.worldPoint(event.clientX, event.clientY), anchor };
  }
}
