import type { EditorView } from "@codemirror/view";
import { button } from "@/kit/element";
import { choose } from "../choices";
import { blocksOf } from "../field";
import { InlineWidget } from "./widget";

/** Stands on the first line of a block that the user has asked to see as LaTeX. */
export class ShowAsBlock extends InlineWidget<null> {
  protected get classes(): string {
    return "cm-block-show-slot";
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const show = button("cm-block-show", "Show as block", () => {
      const { from } = view.state.doc.lineAt(view.posAtDOM(root));
      const block = blocksOf(view.state).find((candidate) => candidate.from === from);
      if (block) choose(view, block, "source", false, { selection: view.state.selection });
      view.focus();
    });
    show.title = "Show this as a block again";
    root.append(show);
  }
}
