import type { EditorView } from "@codemirror/view";
import { BoundedCache } from "@/latex/scan/bounded-cache";
import { read } from "@/latex/tikz/picture";
import { renderBody } from "@/latex/tikz/edits";
import { fileSetup } from "../../context";
import { documentText } from "../../source/syntax";
import { bodyOf, type Painter } from "../drawing";
import { blockFor, placeCursor } from "../runtime";
import { isCanvasOpen, TikzHead, TikzPreview } from "../tikz/preview";
import "../styles/diagrams.css";

const ANSWERS_KEPT = 200;

interface Reading {
  body: string;
  editable: boolean;
}

/** The render body and editability of each picture's code, while it is unchanged. */
const readings = new BoundedCache<string, Reading>(ANSWERS_KEPT);

function readingOf(code: string): Reading {
  return readings.remember(code, () => {
    const picture = read(code);
    return { body: renderBody(picture), editable: picture.editable };
  });
}

/** The cursor on the first non-blank character of `line` of the picture, kept in its body. */
function showLine(view: EditorView, root: HTMLElement, line: number): void {
  const block = blockFor(view, root);
  if (!block) return;
  const { doc } = view.state;
  const first = doc.lineAt(block.from).number;
  const target = doc.line(Math.min(Math.max(first + line - 1, 1), doc.lines));
  const text = documentText(view.state);
  let position = target.from;
  while (position < target.to && /[ \t]/.test(text[position])) position++;
  placeCursor(view, Math.min(Math.max(position, block.bodyFrom), block.bodyTo));
}

export const paintTikz: Painter = (drawing, block) => {
  if (block.base !== "tikzpicture") return false;
  const { path } = drawing.state.facet(fileSetup);
  const code = drawing.text.slice(block.from, block.to);
  const { body, editable } = readingOf(code);
  const active = !drawing.visualMode && drawing.touches(bodyOf(block));
  const key = `${path}#tikz${block.ordinal}`;
  const visual = isCanvasOpen(key);
  const preview = new TikzPreview({ key, body, active, visual, editable }, showLine);
  if (active) {
    const label = editable ? "Drawing source, also editable on a canvas" : "Drawing source";
    drawing.head(block, new TikzHead({ label }));
    drawing.foot(block, preview);
  } else drawing.replace(block, preview, "enter");
  return true;
};
