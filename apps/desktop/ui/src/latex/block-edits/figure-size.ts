import type { Block, Graphic } from "../blocks/block";
import type { Change } from "../scan/changes";
import { readKeyValues } from "../scan/lists";

const SHARE_OF_LINE = /^\s*(\d*\.?\d*)\s*\\(?:linewidth|textwidth|columnwidth|hsize)\s*$/;

/** The share of the line that a length such as `0.5\linewidth` is; null for any other length. */
export function shareOfLine(length: string): number | null {
  const factor = SHARE_OF_LINE.exec(length)?.[1];
  return factor === undefined || factor === "." ? null : Number(factor || 1);
}

function widthEntry({ options }: Graphic) {
  const entries = readKeyValues(options?.text ?? "", options?.from);
  return entries.findLast((entry) => entry.key === "width" && entry.value !== null);
}

/** The value of the picture's `width` key; empty without one. */
export function pictureWidth({ graphic }: Block): string {
  return (graphic && widthEntry(graphic)?.value) ?? "";
}

export function setPictureWidth(text: string, { graphic }: Block, width: string): Change[] {
  if (!graphic) return [];
  const { options, file } = graphic;
  const entry = widthEntry(graphic);
  if (entry) return [{ from: entry.to - (entry.value ?? "").length, to: entry.to, insert: width }];
  if (!options) return [{ from: text.lastIndexOf("{", file.from - 1), insert: `[width=${width}]` }];
  return [{ from: options.from, insert: `width=${width}${options.text.trim() ? ", " : ""}` }];
}
