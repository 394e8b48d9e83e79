import { clamp } from "@/kit/numbers";
import { pictureWidth, shareOfLine } from "@/latex/block-edits/figure-size";
import { fileSetup } from "../../context";
import type { Painter } from "../drawing";
import { MermaidWidget } from "../mermaid/diagram-widget";
import "../styles/diagrams.css";

/** A graphic such as "diagrams/flow" or "./a/diagrams/flow.pdf" stands for a Mermaid file. */
const DIAGRAM_PDF = /^(?:\.\/)*((?:[^/{}\\]+\/)*diagrams\/[^./{}\\]+)(?:\.pdf)?$/;

function folderOf(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash < 0 ? "" : path.slice(0, slash + 1);
}

export const paintMermaid: Painter = (drawing, block) => {
  if (!block.simple || !block.graphic) return false;
  const match = DIAGRAM_PDF.exec(block.graphic.file.text.trim());
  if (!match) return false;
  const rootDir = folderOf(drawing.state.facet(fileSetup).root ?? "");
  const fraction = clamp(shareOfLine(pictureWidth(block)) ?? 1, 0.1, 1);
  const source = `${rootDir}${match[1]}.mmd`;
  const output = `${rootDir}${match[1]}.pdf`;
  const figure = { source, output, fraction, selected: drawing.covers(block) };
  drawing.replace(block, new MermaidWidget(figure), "select");
  return true;
};
