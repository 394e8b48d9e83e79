import type { EditorView } from "@codemirror/view";
import { MessageSquareOff } from "lucide";
import { button, classNames, element } from "@/kit/element";
import { count } from "@/kit/format";
import { iconElement } from "@/kit/icon";
import type { Block } from "@/latex/blocks/block";
import { choose, isChosen } from "../choices";
import { bodyOf, type Painter } from "../drawing";
import { BlockWidget } from "../widgets/widget";

class CommentToggle extends BlockWidget<{ open: boolean; lines: number }> {
  override get estimatedHeight(): number {
    return 28;
  }

  protected get classes(): string {
    return classNames("cm-comment-block", { "cm-comment-open": this.data.open });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { open, lines } = this.data;
    const toggle = button("cm-comment-toggle", "", () => this.pressed(view, root));
    const detail = element("span", "", open ? "Hide" : count(lines, "line"));
    toggle.append(
      iconElement(MessageSquareOff, 13),
      "Commented out",
      element("span", "", "·"),
      detail,
    );
    toggle.title = `${open ? "Hide" : "Show"} the commented-out text`;
    toggle.ariaExpanded = String(open);
    root.append(toggle);
  }

  protected override press(view: EditorView, block: Block): void {
    const { head } = view.state.selection.main;
    const { open } = this.data;
    view.focus();
    const leaves = open && block.from <= head && head <= block.to;
    const beside = block.to < view.state.doc.length ? block.to + 1 : Math.max(0, block.from - 1);
    choose(view, block, "open", !open, leaves ? { selection: { anchor: beside } } : {});
  }
}

/** Lines that are being commented out, or were reached by a search, stay open around the cursor. */
export const paintComment: Painter = (drawing, block) => {
  const open = drawing.holdsCursor(bodyOf(block)) || isChosen(drawing.state, block, "open");
  const toggle = new CommentToggle({ open, lines: Number(block.args[0]) });
  if (open) {
    drawing.head(block, toggle);
    drawing.styleLines(bodyOf(block), "cm-block-commented");
    drawing.foot(block);
  } else drawing.replace(block, toggle);
  return true;
};
