import { Decoration, type EditorView } from "@codemirror/view";
import { classNames } from "@/kit/element";
import type { BlockItem } from "@/latex/blocks/block";
import { rangeAt } from "@/latex/scan/ranges";
import { bodyOf, type Drawing, type Painter } from "../drawing";
import { renderingOf } from "../field";
import { placeCursor } from "../runtime";
import { InlineWidget } from "../widgets/widget";

const TERM = Decoration.mark({ class: "cm-block-term" });

/** A widget in the place of what opens an item. A press puts the cursor behind it. */
export abstract class MarkerWidget<Data> extends InlineWidget<Data> {
  protected override pressed(view: EditorView, root: HTMLElement): void {
    const position = view.posAtDOM(root);
    const marker = rangeAt(renderingOf(view.state).hidden, position);
    placeCursor(view, marker?.to ?? position);
  }
}

class Bullet extends MarkerWidget<string> {
  protected get classes(): string {
    return classNames("cm-block-bullet", { "cm-block-bullet-number": this.data.length > 1 });
  }

  protected paint(root: HTMLElement): void {
    root.setAttribute("aria-hidden", "true");
    root.append(this.data);
  }
}

export class TermGap extends InlineWidget<null> {
  protected get classes(): string {
    return "cm-block-term-gap";
  }

  protected paint(): void {}

  protected override pressed(view: EditorView, root: HTMLElement): void {
    placeCursor(view, view.posAtDOM(root));
  }
}

function drawItem(drawing: Drawing, { line, content, term, marker }: BlockItem): void {
  const classes = classNames("cm-block-item", { "cm-block-item-term": term !== null });
  drawing.styleLines({ from: line, to: line }, classes);
  if (!term) return drawing.marker({ from: line, to: content }, new Bullet(marker));
  drawing.marker({ from: line, to: term.from });
  if (term.text) drawing.mark(term, TERM);
  drawing.gap({ from: term.to, to: content }, new TermGap(null));
}

export const paintList: Painter = (drawing, block) => {
  drawing.head(block);
  drawing.styleLines(bodyOf(block));
  for (const item of block.items) drawItem(drawing, item);
  drawing.foot(block);
  return true;
};
