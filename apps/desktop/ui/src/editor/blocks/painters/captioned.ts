import type { EditorView } from "@codemirror/view";
import { classNames, element } from "@/kit/element";
import { skipBlanks } from "@/latex/scan/characters";
import { commentStart } from "@/latex/scan/comments";
import { lineStart } from "@/latex/scan/lines";
import { blockTitle, type Block, type BlockFamily } from "@/latex/blocks/block";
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
}

/**
 * Hides `\begin{…}` and `\end{…}` where they share a line with the block's text: at the start of
 * its first line, and at the end of its last one before a comment.
 */
export function hideMarkersInText(drawing: Drawing, block: Block): void {
  const { text } = drawing;
  if (block.bodyFrom === block.from) {
    const from = skipBlanks(text, block.from);
    const begin = `\\begin{${block.name}}`;
    if (text.startsWith(begin, from))
      drawing.gap({ from, to: skipBlanks(text, from + begin.length) });
  }
  if (block.bodyTo === block.to) {
    const line = text.slice(lineStart(text, block.to), block.to);
    const comment = commentStart(line);
    const code = comment < 0 ? line : line.slice(0, comment);
    const end = `\\end{${block.name}}`;
    const at = code.trimEnd().length - end.length;
    const from = block.to - line.length + at;
    if (at >= 0 && text.startsWith(end, from)) drawing.gap({ from, to: from + end.length });
  }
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
