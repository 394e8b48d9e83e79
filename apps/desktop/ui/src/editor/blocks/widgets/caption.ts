import type { EditorView } from "@codemirror/view";
import { element } from "@/kit/element";
import { setCaption } from "@/latex/block-edits/captions";
import { blockTitle, type Block } from "@/latex/blocks/block";
import { joinLines } from "@/latex/scan/join-lines";
import type { Drawing } from "../drawing";
import { marksIn } from "../line-marks";
import { editBlockOf } from "../runtime";
import { displayOf, fieldContent, type Display } from "./display";
import { inlineField } from "./inline-field";

/** What a widget needs to draw a block's caption. */
export interface Caption {
  /** Such as "Figure 2." */
  title: string;
  display: Display;
}

/** The block's number in the document as it stands, else as of the last build. */
export function numberOf(drawing: Drawing, block: Block): string | null {
  const kind = block.family === "code" ? "listing" : block.family;
  const marked = marksIn(drawing.state, block).findLast(({ mark }) => mark.kind === kind);
  return (
    marked?.mark.number || (block.label && drawing.project.labels.get(block.label.text)) || null
  );
}

export function captionOf(drawing: Drawing, block: Block): Caption {
  const name = block.family === "table" ? "Table" : blockTitle(block.name);
  const number = numberOf(drawing, block);
  const { text } = joinLines(block.caption?.text ?? "");
  return {
    title: number ? `${name} ${number}.` : `${name}.`,
    display: displayOf(drawing.state, text, block.caption?.from ?? block.from),
  };
}

/** The title and the caption, which is edited in place. */
export function captionLine(view: EditorView, { title, display }: Caption): HTMLElement {
  const field = inlineField(view, {
    ...fieldContent(view, display),
    placeholder: "Add a caption",
    className: "cm-block-caption",
    label: "Caption",
    commit: (caption) =>
      editBlockOf(view, field, (source, block) => setCaption(source, block, caption)),
  });
  const heading = element("span", "cm-block-caption-title", title);
  return element("div", "cm-block-caption-line", heading, " ", field);
}
