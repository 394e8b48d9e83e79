import { extensionOf } from "@/latex/scan/paths";

const MEDIA_TYPES = new Map([
  ["png", "image/png"],
  ["jpg", "image/jpeg"],
  ["jpeg", "image/jpeg"],
  ["gif", "image/gif"],
  ["webp", "image/webp"],
  ["svg", "image/svg+xml"],
  ["bmp", "image/bmp"],
]);

/** The media type of a picture file that an `<img>` can show; null for any other file. */
export function pictureType(path: string): string | null {
  return MEDIA_TYPES.get(extensionOf(path)) ?? null;
}
