import type { ClipboardContent } from "@/bridge/clipboard";
import { droppedPath } from "@/bridge/drops";
import { itemsOfText, webAddress } from "./web-address";

/** What the user is about to keep. */
export type CaptureItem =
  | { type: "link"; url: string }
  | { type: "text"; text: string }
  | { type: "file"; name: string; size: number; file: File }
  | { type: "path"; name: string; size: number; path: string }
  | { type: "image"; name: string; width: number; height: number; size: number };

export const LARGE_FILE = 25_000_000;
export const PASTED_IMAGE = "Pasted image.png";

/** The items of the system clipboard: its files, else its text, else its image. */
export function clipboardItems(content: ClipboardContent): CaptureItem[] {
  if (content.files.length > 0) {
    return content.files.map(({ path, name, size }) => ({ type: "path", path, name, size }));
  }
  const text = content.text ? itemsOfText(content.text) : [];
  if (text.length > 0) return text;
  if (content.image) {
    const [width, height] = content.image;
    return [{ type: "image", name: PASTED_IMAGE, width, height, size: 0 }];
  }
  return [];
}

/** Whether a drag carries something that can be kept. */
export function acceptsDrag(types: readonly string[]): boolean {
  return types.some((type) => ["Files", "text/uri-list", "text/plain"].includes(type));
}

/** The items of a drop or a paste: its files, else its links, else its text. */
export function transferItems(data: Pick<DataTransfer, "files" | "getData">): CaptureItem[] {
  const files = Array.from(data.files);
  if (files.length > 0) {
    return files.map((file) => {
      const path = droppedPath(file);
      const name = file.name || PASTED_IMAGE;
      return path
        ? { type: "path", name, size: file.size, path }
        : { type: "file", name, size: file.size, file };
    });
  }
  const lines = data
    .getData("text/uri-list")
    .split(/\r?\n/)
    .filter((line) => line.trim() && !line.startsWith("#"));
  if (lines.length > 0 && lines.every((line) => webAddress(line) !== null)) {
    return itemsOfText(lines.join("\n"));
  }
  return itemsOfText(data.getData("text/plain"));
}

/** How an item is named in reports of failures. */
export function itemName(item: CaptureItem): string {
  if (item.type === "link") return item.url;
  if (item.type === "text") return "Text snippet";
  return item.name;
}
