// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";

const MAIN = [
  "\\documentclass{report}",
  "\\usepackage{amsmath}",
  "\\begin{document}",
  "\\begin{equation}",
  "  a",
  "\\end{equation}",
  "\\chapter{One}",
  "\\begin{equation}",
  "  b \\nonumber",
  "\\end{equation}",
  "\\begin{gather}",
  "  c \\\\",
  "  d \\tag{T}",
  "\\end{gather}",
  "Text.",
  "\\begin{multline}",
  "  e \\\\",
  "  f",
  "\\end{multline}",
  "\\end{document}",
  "",
].join("\n");

it.each(["blocks", "visual"] as const)(
  "numbers the formulas without labels in %s mode as TeX does",
  async (mode) => {
    await loadTypesetter();
    const { editor } = await openEditor({ "main.tex": MAIN }, mode);
    const { view } = editor;
    view.dispatch({ selection: { anchor: MAIN.indexOf("Text.") } });
    const numbers = [...view.dom.querySelectorAll(".cm-block-preview")].map((preview) =>
      [...(preview.textContent ?? "").matchAll(/\(([^()]+)\)/g)].map((found) => found[1]),
    );
    expect(numbers).toEqual([["1"], [], ["1.1", "T"], ["1.2"]]);
  },
);
