// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it } from "vitest";

it("numbers the headings as the document does, leaving out starred ones", async () => {
  const main = [
    "\\documentclass{article}",
    "\\begin{document}",
    "\\section{Intro}",
    "Text.",
    "  \\subsection{More}",
    "\\section*{Unnumbered}",
    "\\section{Last}",
    "\\end{document}",
    "",
  ].join("\n");
  const { editor } = await openEditor({ "main.tex": main }, "blocks");
  const numbers = [...editor.view.dom.querySelectorAll(".cm-heading-number")];
  expect(numbers.map((number) => [number.textContent, number.className])).toEqual([
    ["1", "cm-rendered-heading cm-rendered-heading-2 cm-heading-number"],
    ["1.1", "cm-rendered-heading cm-rendered-heading-3 cm-heading-number"],
    ["2", "cm-rendered-heading cm-rendered-heading-2 cm-heading-number"],
  ]);
});
