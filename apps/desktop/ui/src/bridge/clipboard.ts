import { call, callForBytes } from "./call";
import type { FileInfo } from "./research";

/** What the system clipboard holds: files, else a text, else an image's size. */
export interface ClipboardContent {
  text: string | null;
  files: FileInfo[];
  image: [number, number] | null;
}

export const clipboardService = {
  read: () => call<ClipboardContent>("clipboard_read"),
  /** The clipboard's image as PNG. */
  image: () => callForBytes("clipboard_image"),
  /** The system-wide capture shortcut ("Control+Shift+KeyK"), or none. */
  setCaptureShortcut: (accelerator: string | null) => call("capture_shortcut", { accelerator }),
};
