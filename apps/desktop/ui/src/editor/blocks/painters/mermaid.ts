import { clamp } from "@/kit/numbers";
import { pictureWidth, shareOfLine } from "@/latex/block-edits/figure-size";
import { folderOf } from "@/latex/scan/paths";
import { fileSetup } from "../../context";
import type { Painter } from "../drawing";
import { diagramFilesOf } from "../mermaid/diagram-path";
import { MermaidWidget } from "../mermaid/diagram-widget";
import "../styles/diagrams.css";

export const paintMermaid: Painter = (drawing, block) => {
  if (!block.simple || !block.graphic) return false;
  const { root, path } = drawing.state.facet(fileSetup);
  const rootDir = folderOf(root ?? "");
  const files = diagramFilesOf(block.graphic.file.text, rootDir);
  if (!files) return false;
  const fraction = clamp(shareOfLine(pictureWidth(block)) ?? 1, 0.1, 1);
  const graphic = block.graphic.file.text;
  const key = `${path}#figure${block.ordinal}`;
  const figure = { key, ...files, graphic, fraction, selected: drawing.covers(block) };
  drawing.replace(block, new MermaidWidget(figure), "select");
  return true;
};
