import type { EditorView } from "@codemirror/view";
import { FileImage } from "lucide";
import { classNames, element } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import type { Block } from "@/latex/blocks/block";
import { describePages, includesFirstPage, joinPages, pdfRun } from "@/latex/blocks/pdf-pages";
import { nameOf } from "@/latex/scan/paths";
import { documentText } from "../../source/syntax";
import type { Painter } from "../drawing";
import { blocksOf } from "../field";
import { marksIn } from "../line-marks";
import { selectBlock } from "../runtime";
import { cardText } from "../widgets/card";
import { imageElement, pictureOf, withAddress, type Picture } from "../widgets/picture";
import { BlockWidget } from "../widgets/widget";

interface Pdf {
  picture: Picture;
  pages: string;
  title: string;
  selected: boolean;
}

const linesOf = (run: Block[]) => ({ from: run[0].from, to: run[run.length - 1].to });

class PdfCard extends BlockWidget<Pdf> {
  override get estimatedHeight(): number {
    return 62;
  }

  protected get classes(): string {
    return classNames("cm-include-card cm-pdf-card", { "cm-block-selected": this.data.selected });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { picture, pages, title } = this.data;
    const icon = element("span", "cm-include-icon", iconElement(FileImage, 17));
    const text = cardText(title, `${describePages(pages)} · ${picture.file}`);
    root.append(element("div", "cm-include-face", icon, text));
    if (!picture.file || !includesFirstPage(pages)) return;
    withAddress(view, picture.file, (url) => {
      if (url === null) return;
      icon.classList.add("cm-pdf-thumb-filled");
      icon.replaceChildren(imageElement("cm-pdf-image", url, ""));
    });
  }

  protected override press(view: EditorView, block: Block): void {
    const blocks = blocksOf(view.state);
    selectBlock(view, linesOf(pdfRun(documentText(view.state), blocks, blocks.indexOf(block))));
  }
}

export const paintPdf: Painter = (drawing, block) => {
  if (block.scaffold !== "pdf") return false;
  const run = pdfRun(drawing.text, drawing.blocks, drawing.index);
  const lines = linesOf(run);
  const [file] = block.args;
  const entry = marksIn(drawing.state, lines).at(0)?.mark;
  const card = new PdfCard({
    picture: pictureOf(drawing.state, file),
    pages: joinPages(run.map(({ args }) => args[1])),
    title: entry ? `${entry.number} ${entry.title}`.trim() : nameOf(file) || "PDF",
    selected: drawing.covers(lines),
  });
  drawing.replace(lines, card);
  return true;
};
