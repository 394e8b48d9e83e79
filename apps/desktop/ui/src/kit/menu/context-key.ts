import type { Point } from "./placement";

/** Where the keyboard opens a row's context menu; null unless `event` asks for one. */
export function contextMenuPoint(event: KeyboardEvent, indent: number): Point | null {
  if (event.key !== "ContextMenu" && !(event.key === "F10" && event.shiftKey)) return null;
  const { left, bottom } = (event.currentTarget as Element).getBoundingClientRect();
  return { x: left + indent, y: bottom + 2 };
}
