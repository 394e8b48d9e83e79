import type { EditorView } from "@codemirror/view";
import { classNames, element } from "@/kit/element";
import { blockTitle, type Block, type BlockFamily } from "@/latex/blocks/block";
import { commandAround } from "@/latex/block-edits/lines";
import { markersInText, type Markers } from "@/latex/blocks/source-lines";
import { bodyOf, type Drawing, type Painter } from "../drawing";
import { captionLine, captionOf, type Caption } from "../widgets/caption";
import { BlockWidget } from "../widgets/widget";

const CAPTIONED: readonly BlockFamily[] = ["figure", "table", "algorithm"];

interface Head {
  family: BlockFamily;
  title: string;
  /** Null for a kind of block that takes none. */
  caption: Caption | null;
  active: boolean;
  below: boolean;
}

class BlockHead extends BlockWidget<Head> {
  override get estimatedHeight(): number {
    return this.data.caption ? 34 : 26;
  }

  protected get classes(): string {
    const { family, active, below } = this.data;
    return classNames(`cm-block-head cm-block-${family}-head`, {
      "cm-block-active": active,
      "cm-block-caption-below": below,
    });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { caption, title } = this.data;
    root.append(caption ? captionLine(view, caption) : element("span", "cm-block-label", title));
  }
}

/** Replaces head and foot by the block's title, or by its caption on the side where that stands. */
export function drawFrame(drawing: Drawing, block: Block): void {
  const captioned = CAPTIONED.includes(block.family);
  const below = captioned && block.caption !== null && block.caption.from > block.bodyTo;
  const head = new BlockHead({
    family: block.family,
    title: blockTitle(block.name),
    caption: captioned ? captionOf(drawing, block) : null,
    active: drawing.touches(bodyOf(block)),
    below,
  });
  drawing.head(block, below ? null : head);
  drawing.foot(block, below ? head : null);
  // Visual mode would show a caption among the body's lines as text too: the head shows it.
  const { caption } = block;
  if (captioned && drawing.visualMode && caption && caption.from > block.headTo) {
    const command = commandAround(drawing.text, "caption", caption);
    if (command.to < block.footFrom) drawing.gap(command);
  }
}

/**
 * Hides `\begin{…}` and `\end{…}` where they share a line with the block's text. The cursor keeps
 * behind `\begin{…}`, so that what is typed at the start of the text goes into the block.
 */
export function hideMarkersInText(drawing: Drawing, block: Block): Markers {
  const markers = markersInText(drawing.text, block);
  if (markers.begin) drawing.marker(markers.begin);
  if (markers.end) drawing.gap(markers.end);
  return markers;
}

/** An abstract, or a float whose content shows as LaTeX. */
export const paintCaptioned: Painter = (drawing, block) => {
  const body = bodyOf(block);
  const bare = block.family === "table" && block.simple;
  if (!bare) drawFrame(drawing, block);
  if (block.family === "abstract") {
    drawing.styleLines(body, "cm-block-abstract");
    hideMarkersInText(drawing, block);
  } else {
    drawing.styleLines(body, "cm-block-code");
    drawing.keepBlanks(body);
  }
  return true;
};
