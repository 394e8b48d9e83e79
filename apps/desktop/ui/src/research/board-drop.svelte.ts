// What is dropped on the board or pasted into it: kept in the space, where the pointer is.
import type { BoardController } from "./board.svelte";
import type { PasteGuard } from "./board-keys";
import type { BoardPointer } from "./board-pointer.svelte";
import { acceptsDrag, transferItems } from "./capture-items";
import type { CaptureController } from "./capture.svelte";

export interface DropHost {
  board: BoardController;
  pointer: BoardPointer;
  guard: PasteGuard;
  capture: CaptureController;
  /** Whether the canvas shows: only there does what comes land at the pointer. */
  canvasShown(): boolean;
}

export class BoardDrop {
  /** Something the board takes is being dragged over it. */
  dragging = $state(false);
  readonly #host: DropHost;

  constructor(host: DropHost) {
    this.#host = host;
  }

  over(event: DragEvent): void {
    if (!acceptsDrag(event.dataTransfer?.types ?? [])) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
    this.dragging = true;
  }

  leave(event: DragEvent): void {
    if (!event.relatedTarget) this.dragging = false;
  }

  drop(event: DragEvent, canvas: HTMLElement | undefined): void {
    // A drop that nobody takes would navigate the view away.
    event.preventDefault();
    this.dragging = false;
    const { board, pointer, capture } = this.#host;
    if (this.#host.canvasShown() && canvas) {
      board.chooseSpot(pointer.worldPoint(event.clientX, event.clientY));
    }
    if (event.dataTransfer) void capture.keep(transferItems(event.dataTransfer));
  }

  paste(event: ClipboardEvent): void {
    if (!this.#host.guard.accepts(event)) return;
    event.preventDefault();
    this.#atPointer();
    void this.#host.capture.paste(event.clipboardData ? transferItems(event.clipboardData) : []);
  }

  /** The paste chord where no paste event comes: the clipboard is read instead. */
  pasteByKey(): void {
    this.#atPointer();
    void this.#host.capture.paste();
  }

  #atPointer(): void {
    const { board, pointer } = this.#host;
    const at = pointer.at;
    if (at && this.#host.canvasShown()) board.chooseSpot(pointer.worldPoint(at.x, at.y));
  }
}
