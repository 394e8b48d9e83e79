import type { Block, Graphic, Span } from "../blocks/block";
import type { Change } from "../scan/changes";
import { type KeyValue, readKeyValues } from "../scan/lists";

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

/**
 * Sets the picture's `width` key: a new key goes after the options already there, and an
 * empty width takes the key out, with the brackets when nothing else is left.
 */
export function setPictureWidth(text: string, { graphic }: Block, width: string): Change[] {
  if (!graphic) return [];
  const { options, file } = graphic;
  const entry = widthEntry(graphic);
  if (!width) return entry && options ? removeEntry(options, entry) : [];
  if (entry) return [{ from: entry.to - (entry.value ?? "").length, to: entry.to, insert: width }];
  if (!options) return [{ from: text.lastIndexOf("{", file.from - 1), insert: `[width=${width}]` }];
  const kept = options.text.trimEnd();
  if (!kept.trim()) return [{ from: options.from, to: options.to, insert: `width=${width}` }];
  return [{ from: options.from + kept.length, insert: `, width=${width}` }];
}

/** Takes one key out of a picture's options, with the comma that parted it from the others. */
function removeEntry(options: Span, entry: KeyValue): Change[] {
  const entries = readKeyValues(options.text, options.from);
  if (entries.length === 1) return [{ from: options.from - 1, to: options.to + 1 }];
  const index = entries.findIndex((other) => other.from === entry.from);
  return index > 0
    ? [{ from: entries[index - 1].to, to: entry.to }]
    : [{ from: entry.from, to: entries[1].from }];
}
