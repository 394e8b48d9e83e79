import { Decoration } from "@codemirror/view";
import { BoundedCache } from "@/latex/scan/bounded-cache";

/** How far lines stand in: by the lists, and by the quotes and columns around them. */
export interface Offset {
  list: number;
  inset: number;
}

export interface Indent extends Offset {
  /** Where the bar of the innermost quote or columns block runs. */
  rule: Offset | null;
}

export const NO_INDENT: Indent = { list: 0, inset: 0, rule: null };

/** The custom properties from which the style sheet works out the indentation. */
export function indentStyle({ list, inset, rule }: Indent): string {
  const offset = list || inset ? [`--b-list:${list}`, `--b-inset:${inset}`] : [];
  const bar = rule ? [`--b-rule-list:${rule.list}`, `--b-rule-inset:${rule.inset}`] : [];
  return [...offset, ...bar].join(";");
}

const decorations = new BoundedCache<string, Decoration>(200);

export function lineDecoration(indent: Indent, classes: string): Decoration {
  const style = indentStyle(indent);
  return decorations.remember(`${classes}|${style}`, () =>
    Decoration.line({
      class: `cm-block-line ${classes}${indent.rule ? " cm-block-ruled" : ""}`,
      attributes: style ? { style } : undefined,
    }),
  );
}
