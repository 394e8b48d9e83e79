/** A `multicols` layout under a head that chooses its number of columns. */
import type { EditorView } from "@codemirror/view";
import { classNames, element, withAttributes } from "@/kit/element";
import { setColumnCount } from "@/latex/block-edits/heads";
import { bodyOf, type Painter } from "../drawing";
import { editBlockOf } from "../runtime";
import { BlockWidget } from "../widgets/widget";

const CHOICES = [2, 3, 4];

interface Head {
  count: number;
  active: boolean;
}

class ColumnsHead extends BlockWidget<Head> {
  override get estimatedHeight(): number {
    return 30;
  }

  protected get classes(): string {
    return classNames("cm-block-head cm-columns-head", { "cm-block-active": this.data.active });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const group = withAttributes(element("span", "cm-columns-count"), {
      role: "radiogroup",
      "aria-label": "Number of columns",
    });
    for (const count of CHOICES) group.append(this.#option(view, count));
    root.append(element("span", "cm-block-label", "Columns"), group);
  }

  #option(view: EditorView, count: number): HTMLElement {
    const on = count === this.data.count;
    const option = element(
      "button",
      classNames("cm-columns-option", { "cm-columns-option-on": on }),
    );
    option.type = "button";
    option.textContent = `${count}`;
    withAttributes(option, {
      role: "radio",
      "aria-checked": `${on}`,
      "aria-label": `${count} columns`,
      tabindex: on ? "0" : "-1",
    });
    option.addEventListener("mousedown", (event) => event.preventDefault());
    option.addEventListener("click", () => {
      if (!on) editBlockOf(view, option, (text, block) => setColumnCount(text, block, count));
    });
    option.addEventListener("keydown", (event) => {
      const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
      if (!step) return;
      event.preventDefault();
      // The focus walks the choices; Space or Enter takes one.
      const options = [...option.parentElement!.children] as HTMLElement[];
      options.at((options.indexOf(option) + step) % options.length)?.focus();
    });
    return option;
  }
}

export const paintColumns: Painter = (drawing, block) => {
  const written = Number.parseInt(block.option?.text.trim() ?? "", 10);
  const count = Number.isInteger(written) && written > 0 ? written : 2;
  drawing.head(block, new ColumnsHead({ count, active: drawing.touches(bodyOf(block)) }));
  drawing.foot(block);
  return true;
};
