// The keys that the research board hears at the window: paste, zoom, Space for panning, and the
// board's own chords.
import type { BoardController } from "./board.svelte";
import { boardKey, type PasteGuard } from "./board-keys";
import { graphZoomKey, type Zooming } from "./board-camera";
import type { BoardPointer } from "./board-pointer.svelte";

export interface WindowKeysHost {
  board: BoardController;
  graph: Zooming;
  pointer: BoardPointer;
  guard: PasteGuard;
  graphShown(): boolean;
  /** Ctrl+V outside a text field: the board reads the clipboard itself. */
  pasteByKey(): void;
}

/** On a focused card, pill or control Space is theirs; elsewhere outside fields it readies a pan. */
const SPACE_IS_THEIRS =
  "input, textarea, select, [contenteditable], [data-card], [data-group], button";

/** Space down and up: while held, a left drag pans the canvas. */
export function spaceKey(host: WindowKeysHost, event: KeyboardEvent): void {
  if (event.key !== " " || host.graphShown()) return;
  if (event.type === "keyup") {
    host.pointer.spaceHeld = false;
  } else if (!(event.target as HTMLElement | null)?.closest(SPACE_IS_THEIRS)) {
    host.pointer.spaceHeld = true;
    event.preventDefault();
  }
}

export function windowKeyDown(host: WindowKeysHost, event: KeyboardEvent): void {
  spaceKey(host, event);
  if (event.defaultPrevented || document.querySelector("[aria-modal='true']")) return;
  const { board } = host;
  if (board.tidy?.state !== "preview" && host.guard.pastesByKey(event)) {
    event.preventDefault();
    host.pasteByKey();
  } else if (host.graphShown() && graphZoomKey(host.graph, event)) {
    event.preventDefault();
  } else if (boardKey(board, event)) {
    event.preventDefault();
  }
}
