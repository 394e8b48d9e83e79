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
  // Away from the headings, which show their source to the cursor.
  editor.view.dispatch({ selection: { anchor: main.indexOf("Text.") } });
  const numbers = [...editor.view.dom.querySelectorAll(".cm-heading-number")];
  expect(numbers.map((number) => [number.textContent, number.className])).toEqual([
    ["1", "cm-rendered-heading cm-rendered-heading-2 cm-heading-number"],
    ["1.1", "cm-rendered-heading cm-rendered-heading-3 cm-heading-number"],
    ["2", "cm-rendered-heading cm-rendered-heading-2 cm-heading-number"],
  ]);
});

it("leaves out the number of a heading that Blocks mode shows as its source", async () => {
  const main =
    "\\documentclass{article}\n\\begin{document}\n\\section{Intro}\nText.\n\\end{document}\n";
  const { editor } = await openEditor({ "main.tex": main }, "blocks");
  const { view } = editor;
  const numbers = () => view.dom.querySelectorAll(".cm-heading-number").length;
  view.dispatch({ selection: { anchor: main.indexOf("Text.") } });
  expect(numbers()).toBe(1);
  view.dispatch({ selection: { anchor: main.indexOf("Intro") } });
  expect(numbers()).toBe(0);
});
