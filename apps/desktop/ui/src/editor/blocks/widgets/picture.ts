import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { element } from "@/kit/element";
import { clamp } from "@/kit/numbers";
import { shareOfLine } from "@/latex/block-edits/figure-size";
import { picturesFor } from "../pictures";
import { placeholder } from "./widget";

/** A graphic as widget data. */
export interface Picture {
  file: string;
  version: number;
}

const NO_FILE = "No image yet. Choose one with Replace image in the block menu.";

export function pictureOf(state: EditorState, file: string): Picture {
  return { file: file.trim(), version: picturesFor(state)?.versionOf(file) ?? 0 };
}

/** A LaTeX width as a CSS one. Only a share of the line is narrower than the line. */
export function cssWidth(length: string): string {
  return `${Math.round(clamp(shareOfLine(length) ?? 1, 0.1, 1) * 100)}%`;
}

/** Calls `show` with the graphic's address or null, at once when that is known. */
export function withAddress(view: EditorView, file: string, show: (url: string | null) => void) {
  const address = picturesFor(view.state)?.addressOf(file) ?? null;
  if (address instanceof Promise) void address.then(show);
  else show(address);
}

export function imageElement(className: string, src: string, alt: string): HTMLImageElement {
  return Object.assign(element("img", className), { src, alt, draggable: false });
}

/**
 * The graphic, or a note in its place. It holds its former height until the image is there, and
 * takes over the image that the figure showed before it was painted again.
 */
export function pictureElement(view: EditorView, { file }: Picture, alt: string): HTMLElement {
  const picture = element("div", "cm-block-picture");
  const pictures = picturesFor(view.state);
  const key = pictures?.keyOf(file) ?? file;
  function settle(): void {
    picture.classList.remove("cm-block-picture-loading");
    picture.style.minHeight = "";
    view.requestMeasure();
  }
  function explain(note: string): void {
    picture.classList.add("cm-block-picture-empty");
    picture.replaceChildren(placeholder(note));
    settle();
  }
  function show(url: string | null): void {
    const missing = () => explain(`No preview for ${file}`);
    if (url === null) return missing();
    const kept = pictures?.keptImage(key, url);
    const image = kept ?? imageElement("cm-block-image", url, alt || file);
    if (!kept) pictures?.keepImage(key, image);
    image.alt = alt || file;
    // Handlers rather than listeners, since a kept image still has those of its former figure.
    image.onerror = missing;
    image.onload = () => {
      settle();
      if (image.offsetHeight > 0) pictures?.heights.set(key, image.offsetHeight);
    };
    picture.append(image);
    if (image.complete) settle();
  }

  picture.classList.add("cm-block-picture-loading");
  const height = pictures?.heights.get(key);
  if (height !== undefined) picture.style.minHeight = `${height}px`;
  if (file) withAddress(view, file, show);
  else explain(NO_FILE);
  return picture;
}
