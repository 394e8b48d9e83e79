// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it } from "vitest";

const CHAPTER = "\\section{Intro}\n\\begin{equation}a b c\\end{equation} d, as $x$ shows.\n";
const MAIN = `\\documentclass{article}\n\\begin{document}\n\\input{ch}\n\n\\input{ch}\n\\end{document}\n`;

const detail = () => document.querySelector(".cm-include-card .cm-include-detail")?.textContent;

it("sums up an included file on its card, and keeps the summary while the card is selected", async () => {
  const { editor } = await openEditor({ "main.tex": MAIN, "ch.tex": CHAPTER }, "blocks");
  // The file shows in place where it is included first, and as a card after that.
  await expect.poll(detail).toBe("ch.tex · 1 section · 8 words");
  expect(document.querySelector(".cm-include-card .cm-include-title")?.textContent).toBe("Intro");
  const from = MAIN.lastIndexOf("\\input{ch}");
  editor.dispatch(() => ({ selection: { anchor: from, head: from + "\\input{ch}".length } }));
  expect(document.querySelector(".cm-include-card")?.classList).toContain("cm-block-selected");
  expect(detail()).toBe("ch.tex · 1 section · 8 words");
});
