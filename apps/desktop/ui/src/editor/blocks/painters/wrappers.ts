/** Environments that only set their text apart: quotes, centred text and layouts. */
import type { Block } from "@/latex/blocks/block";
import { quoteWrappers } from "@/latex/blocks/quote-wrappers";
import { bodyOf, type Drawing, type Painter } from "../drawing";
import { drawFrame, hideMarkersInText } from "./captioned";
import { Divider } from "./divider";

function drawBare(drawing: Drawing, block: Block, classes: string): true {
  drawing.head(block);
  drawing.styleLines(bodyOf(block), classes);
  drawing.foot(block);
  hideMarkersInText(drawing, block);
  return true;
}

export const paintQuote: Painter = (drawing, block) => {
  drawing.inset();
  for (const line of quoteWrappers(drawing.text, block)) drawing.replace(line, null);
  return drawBare(drawing, block, "cm-block-quote");
};

export const paintCenter: Painter = (drawing, block) => drawBare(drawing, block, "cm-block-center");

/** The text of a layout is ordinary text, and is often a whole chapter. */
export const paintLayout: Painter = (drawing, block) => {
  if (block.base === "flushright") return drawBare(drawing, block, "cm-block-right");
  if (block.base === "titlepage") drawFrame(drawing, block);
  else {
    const divider =
      block.base === "appendix" && new Divider({ label: "Appendix", selected: false });
    drawing.head(block, divider || null);
    drawing.foot(block);
  }
  return true;
};
