/** The table actions and their keys, shared by the cells, the toolbar and the menus. */

export type TableAction =
  | "undo"
  | "redo"
  | "insert-row-above"
  | "insert-row-below"
  | "insert-column-left"
  | "insert-column-right"
  | "delete-row"
  | "delete-column"
  | "move-row-up"
  | "move-row-down"
  | "move-column-left"
  | "move-column-right"
  | "merge"
  | "row-menu"
  | "column-menu"
  | "toolbar";

export const ACTION_LABELS: Record<TableAction, string> = {
  undo: "Ctrl+Z",
  redo: "Ctrl+Shift+Z",
  "insert-row-above": "Ctrl+Alt+Up",
  "insert-row-below": "Ctrl+Alt+Down",
  "insert-column-left": "Ctrl+Alt+Left",
  "insert-column-right": "Ctrl+Alt+Right",
  "delete-row": "Ctrl+Alt+Backspace",
  "delete-column": "Ctrl+Alt+Shift+Backspace",
  "move-row-up": "Ctrl+Alt+Shift+Up",
  "move-row-down": "Ctrl+Alt+Shift+Down",
  "move-column-left": "Ctrl+Alt+Shift+Left",
  "move-column-right": "Ctrl+Alt+Shift+Right",
  merge: "Ctrl+Alt+Shift+M",
  "row-menu": "Ctrl+Alt+Shift+R",
  "column-menu": "Ctrl+Alt+Shift+C",
  toolbar: "Ctrl+Alt+Shift+T",
};

const ARROWS: Record<string, string> = {
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
};
const LETTERS: Record<string, string> = { KeyM: "M", KeyR: "R", KeyC: "C", KeyT: "T" };

/** The action that a key press asks for, or null. Letters count by key position or character. */
export function tableAction(event: KeyboardEvent): TableAction | null {
  if (!event.ctrlKey || event.metaKey) return null;
  const { altKey: alt, shiftKey: shift, key, code } = event;
  const lower = key.toLowerCase();
  if (!alt) {
    if (lower === "z" || code === "KeyZ") return shift ? "redo" : "undo";
    if ((lower === "y" || code === "KeyY") && !shift) return "redo";
    return null;
  }
  const arrow = ARROWS[key] ?? ARROWS[code];
  if (arrow) {
    const insert = {
      Up: "insert-row-above",
      Down: "insert-row-below",
      Left: "insert-column-left",
      Right: "insert-column-right",
    } as const;
    const move = {
      Up: "move-row-up",
      Down: "move-row-down",
      Left: "move-column-left",
      Right: "move-column-right",
    } as const;
    return (shift ? move : insert)[arrow as keyof typeof insert];
  }
  if (key === "Backspace" || key === "Delete") return shift ? "delete-column" : "delete-row";
  const letter = LETTERS[code] ?? (shift ? key.toUpperCase() : "");
  if (!shift) return null;
  switch (letter) {
    case "M":
      return "merge";
    case "R":
      return "row-menu";
    case "C":
      return "column-menu";
    case "T":
      return "toolbar";
    default:
      return null;
  }
}
