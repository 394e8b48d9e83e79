import { readStoredText, storeText } from "@/kit/storage";
import { FIT_WIDTH, readZoom, writeZoom, type ZoomMode } from "../viewer/zoom";

const keyOf = (projectDir: string) => `orvu.preview.zoom:${projectDir}`;

export function storedZoom(projectDir: string): ZoomMode {
  return readZoom(readStoredText(keyOf(projectDir))) ?? FIT_WIDTH;
}

export function storeZoom(projectDir: string, mode: ZoomMode): void {
  storeText(keyOf(projectDir), mode.kind === "fit-width" ? null : writeZoom(mode));
}
