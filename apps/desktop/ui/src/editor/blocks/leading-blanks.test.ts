// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";

const BODY = [
  "  Indented words.",
  "\\begin{align}",
  "  a &= b \\\\",
  "    c &= d",
  "\\end{align}",
  "\\begin{verbatim}",
  "  kept   as is",
  "\\end{verbatim}",
  "",
];
const PAPER = `\\documentclass{article}\n\\begin{document}\n${BODY.join("\n")}\\end{document}\n`;

/** The drawn line that holds `position`. */
function lineOf(view: EditorView, position: number): HTMLElement | null {
  const { node } = view.domAtPos(position);
  const element = node instanceof Element ? node : node.parentElement;
  return element?.closest<HTMLElement>(".cm-line") ?? null;
}

describe.each(["blocks", "visual"] as const)("leading blanks in %s mode", (mode) => {
  it("go from text and from the lines of a formula shown as source, and stay in verbatim text", async () => {
    await loadTypesetter();
    const { editor } = await openEditor({ "main.tex": PAPER }, mode);
    const { view } = editor;
    view.focus();
    const at = (needle: string) => view.state.doc.toString().indexOf(needle);
    view.dispatch({ selection: { anchor: at("a &=") + 1 } });
    const shown = (needle: string) => {
      const line = lineOf(view, at(needle));
      return [line?.textContent, line?.classList.contains("cm-block-math-line")];
    };
    expect([shown("Indented"), shown("a &="), shown("c &="), shown("kept")]).toEqual([
      ["Indented words.", false],
      ["a &= b \\\\", true],
      ["c &= d", true],
      ["  kept   as is", false],
    ]);
    expect(view.state.doc.toString()).toBe(PAPER);
  });
});
