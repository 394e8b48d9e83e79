import type { Layout } from "@/bridge/research";
import type { BoardController } from "./board.svelte";
import { byPlace } from "./arrange";
import { nearestCard, type Direction } from "./geometry";

const ARROWS: Record<string, Direction> = {
  ArrowLeft: "left",
  ArrowRight: "right",
  ArrowUp: "up",
  ArrowDown: "down",
};

const STEP: Record<Direction, { x: number; y: number }> = {
  left: { x: -1, y: 0 },
  right: { x: 1, y: 0 },
  up: { x: 0, y: -1 },
  down: { x: 0, y: 1 },
};

/** Places that the layout still keeps for cards that are gone. */
const absent = (board: BoardController) =>
  new Set(Object.keys(board.shown.cards).filter((id) => !board.store.card(id)));

/**
 * The one card that Tab stops at, so that the board is a single step of the tab order however
 * many cards it holds: the card that last had the focus while it is still on the board, else the
 * first in reading order. The arrows go on from there.
 */
export function tabStopCard(
  places: Layout["cards"],
  cards: readonly { id: string }[],
  focused: string | null,
): string | null {
  const ids = cards.map((card) => card.id).filter((id) => places[id] !== undefined);
  if (focused && ids.includes(focused)) return focused;
  return byPlace(places, ids)[0] ?? null;
}

/** The keyboard's way to a context menu: the menu key, or Shift+F10. */
export function opensMenu(event: KeyboardEvent): boolean {
  return event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey);
}

/**
 * Keys on a focused card: arrows go to the nearest card that way (Shift adds both to the
 * selection), Alt+arrows nudge the selection by 8 (48 with Shift), Space toggles the card, Enter
 * opens it in the detail panel, and Delete removes the selection and goes on to the nearest card
 * to the right, below, left or above.
 * Answers the card to focus next, the card itself when the key was taken, or null.
 */
export function cardKey(board: BoardController, id: string, event: KeyboardEvent): string | null {
  if (event.ctrlKey || event.metaKey) return null;
  const direction = ARROWS[event.key];
  if (direction && event.altKey) {
    if (!board.selection.includes(id)) board.selection = [id];
    const by = event.shiftKey ? 48 : 8;
    board.nudge(STEP[direction].x * by, STEP[direction].y * by);
    return id;
  }
  if (direction) {
    const next = nearestCard(board.shown, id, direction, board.heights, absent(board));
    if (!next) return id;
    if (event.shiftKey) board.selection = [...new Set([...board.selection, id, next])];
    return next;
  }
  if (event.key === "Delete" || event.key === "Backspace") {
    // The card and the rest of the selection go; the focus goes on to the nearest card left.
    if (!board.selection.includes(id)) board.selection = [id];
    const gone = new Set([...board.selection, ...absent(board)]);
    const next = (["right", "down", "left", "up"] as const)
      .map((way) => nearestCard(board.shown, id, way, board.heights, gone))
      .find((found) => found !== null);
    void board.removeSelection();
    return next ?? id;
  }
  if (event.key === "Enter" && !event.altKey && !event.shiftKey) {
    board.selection = [id];
    return id;
  }
  if (event.key === " " && !event.altKey && !event.shiftKey) {
    board.select(id, true);
    return id;
  }
  return null;
}

const inTextField = (target: EventTarget | null) =>
  target instanceof HTMLElement &&
  (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

/** The board's keys at window level; true when the key was the board's. */
export function boardKey(board: BoardController, event: KeyboardEvent): boolean {
  const mod = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (mod && ["=", "+"].includes(event.key)) board.zoomBy(1.25);
  else if (mod && event.key === "-") board.zoomBy(0.8);
  else if (mod && event.key === "0") board.showEverything();
  else if (mod && event.key === "1") board.actualSize();
  else if (event.key === "Escape") {
    if (board.tidy) board.cancelTidy();
    else board.selection = [];
  } else if (board.tidy?.state === "preview" || inTextField(event.target)) return false;
  else if (mod && key === "z" && !event.shiftKey) board.undo();
  else if (mod && ((key === "z" && event.shiftKey) || key === "y")) board.redo();
  else if (mod && key === "a") board.selection = board.store.cards.map((card) => card.id);
  else if (mod && key === "g" && board.store.view.mode !== "graph") {
    if (event.shiftKey) board.ungroupSelection();
    else board.groupSelection();
  } else if (!mod && (event.key === "Delete" || event.key === "Backspace")) {
    void board.removeSelection();
  } else return false;
  return true;
}

/** Pastes outside text fields, but not the one that releasing the middle button sends on Linux. */
export class PasteGuard {
  private middleReleased = -Infinity;
  private lastPaste = -Infinity;

  pointerUp(event: MouseEvent): void {
    if (event.button === 1) this.middleReleased = event.timeStamp;
  }

  /** Ctrl+V outside text fields: the board reads the clipboard itself. */
  pastesByKey(event: KeyboardEvent): boolean {
    const mod = event.ctrlKey || event.metaKey;
    if (!mod || event.altKey || event.key.toLowerCase() !== "v" || inTextField(event.target)) {
      return false;
    }
    if (event.timeStamp - this.lastPaste < 400) return false;
    this.lastPaste = event.timeStamp;
    return true;
  }

  accepts(event: ClipboardEvent): boolean {
    if (inTextField(event.target)) return false;
    if (event.timeStamp - this.middleReleased < 400) return false;
    if (event.timeStamp - this.lastPaste < 400) return false;
    this.lastPaste = event.timeStamp;
    return true;
  }
}

/** What a key on a placed card asks for: its menu, another card to focus, or only to be taken. */
export type PlacedCardKey = { menu: true } | { focus: string | null };

export function placedCardKey(
  board: BoardController,
  id: string,
  event: KeyboardEvent,
): PlacedCardKey | null {
  if (opensMenu(event)) return { menu: true };
  // The controls inside a card take their own keys.
  if ((event.target as HTMLElement).closest("input, textarea, button")) return null;
  const next = cardKey(board, id, event);
  if (next === null) return null;
  return { focus: next === id ? null : next };
}
