import type { ActionId } from "./actions";

export type EditorMode = "source" | "blocks" | "visual";

export interface EditorModeInfo {
  mode: EditorMode;
  label: string;
  action: ActionId;
  description: string;
}

/** In the order in which the user cycles through them. */
export const EDITOR_MODES: readonly EditorModeInfo[] = [
  {
    mode: "source",
    label: "Source",
    action: "editor-mode-source",
    description: "Plain LaTeX, exactly as it is saved.",
  },
  {
    mode: "blocks",
    label: "Blocks",
    action: "editor-mode-blocks",
    description: "Equations, lists and figures as blocks, with math and citations rendered inline.",
  },
  {
    mode: "visual",
    label: "Visual",
    action: "editor-mode-visual",
    description: "Hides the remaining markup in your prose, like a word processor.",
  },
];

export function modeAfter(mode: EditorMode): EditorModeInfo {
  const index = EDITOR_MODES.findIndex((info) => info.mode === mode);
  return EDITOR_MODES[(index + 1) % EDITOR_MODES.length];
}
