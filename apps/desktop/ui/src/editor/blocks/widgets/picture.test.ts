// @vitest-environment jsdom
import type { EditorView, WidgetType } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { expect, it } from "vitest";
import { refreshBlocks, renderingOf } from "../field";
import { picturesOf } from "../pictures";

const FIGURE = "\\begin{figure}\n  \\includegraphics{plot.png}\n  \\caption{A}\n\\end{figure}";
const MAIN = `\\documentclass{article}\n\\begin{document}\nText.\n\n${FIGURE}\n\\end{document}\n`;

function figureHeight(view: EditorView): number | undefined {
  let height: number | undefined;
  renderingOf(view.state).decorations.between(0, view.state.doc.length, (_, __, decoration) => {
    const widget = decoration.spec.widget as WidgetType | undefined;
    if (widget?.constructor.name === "FigureWidget") height = widget.estimatedHeight;
  });
  return height;
}

it("estimates a figure from the height its thumbnail had, until the picture's file changes", async () => {
  const { editor, session } = await openEditor({ "main.tex": MAIN }, "blocks");
  const { view } = editor;
  const pictures = picturesOf(session);
  pictures.heights.set(pictures.keyOf("plot.png"), 120);
  view.dispatch({ effects: refreshBlocks.of(null) });
  expect(figureHeight(view)).toBe(160);
  pictures.changed("plot.png");
  view.dispatch({ effects: refreshBlocks.of(null) });
  expect(figureHeight(view)).toBe(300);
});
