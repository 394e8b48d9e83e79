import type { EditorView } from "@codemirror/view";
import { classNames, element } from "@/kit/element";
import { setPictureFile } from "@/latex/block-edits/captions";
import { pictureWidth } from "@/latex/block-edits/figure-size";
import { figurePanels } from "@/latex/blocks/figure-panels";
import type { Painter } from "../drawing";
import { picturesFor } from "../pictures";
import { editBlockOf } from "../runtime";
import { captionLine, captionOf, type Caption } from "../widgets/caption";
import { displayNodes, displayOf, type Display } from "../widgets/display";
import { inlineField } from "../widgets/inline-field";
import { cssWidth, pictureElement, pictureOf, type Picture } from "../widgets/picture";
import { SelectableWidget } from "../widgets/widget";

interface Panel {
  picture: Picture;
  width: string;
  caption: Display | null;
}

/** One panel is the figure's only picture; several are its subfigures. */
interface Figure {
  panels: Panel[];
  caption: Caption;
  selected: boolean;
}

const CAPTION_HEIGHT = 40;

function panelElement(view: EditorView, panel: Panel, index: number): HTMLElement {
  const letter = String.fromCharCode("a".charCodeAt(0) + (index % 26));
  const caption = element(
    "figcaption",
    "cm-block-panel-caption",
    element("span", "cm-block-panel-letter", `(${letter})`),
  );
  if (panel.caption) {
    caption.append(
      " ",
      element("span", "cm-block-panel-text", ...displayNodes(view, panel.caption)),
    );
  }
  const picture = pictureElement(view, panel.picture, panel.caption?.latex ?? "");
  return element("figure", "cm-block-panel", picture, caption);
}

/** Where a figure without a picture takes the name of its file. */
function fileField(view: EditorView): HTMLElement {
  const field = inlineField(view, {
    text: "",
    placeholder: "Type the image's file name",
    className: "cm-block-figure-file",
    label: "Image file",
    commit: (file) => editBlockOf(view, field, (_, block) => setPictureFile(block, file)),
  });
  return field;
}

class FigureWidget extends SelectableWidget<Figure> {
  constructor(
    figure: Figure,
    private readonly height: number,
  ) {
    super(figure);
  }

  override get estimatedHeight(): number {
    return this.height;
  }

  protected get classes(): string {
    return classNames("cm-block-figure", {
      "cm-block-subfigures": this.data.panels.length > 1,
      "cm-block-selected": this.data.selected,
    });
  }

  protected paint(root: HTMLElement, view: EditorView): void {
    const { panels, caption } = this.data;
    const several = panels.length > 1;
    const frame = element("div", classNames("cm-block-frame", { "cm-block-panels": several }));
    panels.forEach((panel, index) => {
      const drawn = several
        ? panelElement(view, panel, index)
        : pictureElement(view, panel.picture, caption.display.latex);
      if (!several && !panel.picture.file) drawn.append(fileField(view));
      drawn.style.width = cssWidth(panel.width);
      frame.append(drawn);
    });
    const line = captionLine(view, caption);
    line.classList.add("cm-block-figure-caption");
    root.append(frame, line);
  }
}

/** A figure of one picture and its caption. */
export const paintFigure: Painter = (drawing, block) => {
  if (!block.simple || !block.graphic) return false;
  const picture = pictureOf(drawing.state, block.graphic.file.text);
  const panels = [{ picture, width: pictureWidth(block), caption: null }];
  const figure = { panels, caption: captionOf(drawing, block), selected: drawing.covers(block) };
  const pictures = picturesFor(drawing.state);
  const measured = pictures?.heights.get(pictures.keyOf(picture.file));
  const height = measured === undefined ? 300 : measured + CAPTION_HEIGHT;
  drawing.replace(block, new FigureWidget(figure, height), "select");
  return true;
};

export const paintSubfigures: Painter = (drawing, block) => {
  const found = !block.graphic && figurePanels(drawing.text.slice(block.beginTo, block.endFrom));
  if (!found) return false;
  const panels = found.map(({ file, width, caption }) => ({
    picture: pictureOf(drawing.state, file),
    width,
    caption: caption ? displayOf(drawing.state, caption, block.beginTo) : null,
  }));
  const figure = { panels, caption: captionOf(drawing, block), selected: drawing.covers(block) };
  drawing.replace(block, new FigureWidget(figure, 260), "select");
  return true;
};
