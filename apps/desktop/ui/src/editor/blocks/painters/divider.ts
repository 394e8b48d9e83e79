import { classNames, element } from "@/kit/element";
import { SelectableWidget } from "../widgets/widget";

/** A dashed line with a label: a page break, or the start of the appendix. */
export class Divider extends SelectableWidget<{ label: string; selected: boolean }> {
  override get estimatedHeight(): number {
    return 30;
  }

  protected get classes(): string {
    const { selected } = this.data;
    return classNames("cm-scaffold cm-scaffold-divider", { "cm-block-selected": selected });
  }

  protected paint(root: HTMLElement): void {
    const rule = () => element("span", "cm-scaffold-rule");
    root.append(rule(), element("span", "cm-scaffold-label", this.data.label), rule());
  }
}
