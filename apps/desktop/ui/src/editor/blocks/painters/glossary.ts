import { Decoration, type EditorView } from "@codemirror/view";
import { lineEnd } from "@/latex/scan/lines";
import type { Painter } from "../drawing";
import { displayNodes, displayOf, type Display } from "../widgets/display";
import { drawFrame } from "./captioned";
import { MarkerWidget, TermGap } from "./list";

const SHORT_FORM = Decoration.mark({ class: "cm-acro-short" });

class NomenclatureSymbol extends MarkerWidget<Display> {
  protected get classes(): string {
    return "cm-acro-short cm-nomenclature-symbol";
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    root.append(...displayNodes(view, this.data));
  }
}

/** A list of abbreviations or of symbols. */
export const paintGlossary: Painter = (drawing, block) => {
  drawFrame(drawing, block);
  for (const { line, content, term, key } of block.items) {
    if (!term || !key) continue;
    drawing.styleLines({ from: line, to: line }, "cm-block-acronym");
    if (block.name === "nomenclature") {
      const symbol = new NomenclatureSymbol(displayOf(drawing.state, term.text, term.from));
      drawing.marker({ from: line, to: content }, symbol);
    } else {
      drawing.marker({ from: line, to: term.from });
      if (term.text) drawing.mark(term, SHORT_FORM);
      drawing.gap({ from: term.to, to: content }, new TermGap(null));
    }
    if (key.to < lineEnd(drawing.text, line)) drawing.gap({ from: key.to, to: key.to + 1 });
  }
  return true;
};
