// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";

const lines = (selector: string) =>
  [...document.querySelectorAll(selector)].map((line) => line.textContent);

describe.each(["blocks", "visual"] as const)("an abstract in %s mode", (mode) => {
  // As TeX prints each: the heading "Abstract" above the text, also when the text shares a line
  // with `\begin` or `\end`.
  const ABSTRACTS = [
    ["\\begin{abstract}", "On its own lines.", "\\end{abstract}"],
    ["\\begin{abstract}On one line.\\end{abstract}"],
    ["  \\begin{abstract} After the head", "and on.", "\\end{abstract}"],
    ["\\begin{abstract}", "Before the foot.\\end{abstract} % done"],
  ];

  it("shows its heading and its text, and none of its markup", async () => {
    const body = ABSTRACTS.map((abstract) => [...abstract, "", "Between."].join("\n"));
    const text = `\\documentclass{article}\n\\begin{document}\n${body.join("\n")}\n\\end{document}\n`;
    const { editor } = await openEditor({ "main.tex": text }, mode);
    editor.view.dispatch({ selection: { anchor: text.length } });
    await expect.poll(() => lines(".cm-block-abstract-head")).toHaveLength(ABSTRACTS.length);
    expect(lines(".cm-block-abstract-head")).toEqual(ABSTRACTS.map(() => "Abstract"));
    const shown = lines(".cm-line.cm-block-abstract").join("\n");
    for (const words of ["On its own lines.", "On one line.", "After the head", "Before the foot."])
      expect(shown).toContain(words);
    expect(document.querySelector(".cm-content")?.textContent).not.toMatch(/abstract\}|∙/);
    expect(editor.view.state.doc.toString()).toBe(text);
  });

  it.each([
    ["quote", "\\begin{quote}Quoted on one line.\\end{quote}", "Quoted on one line."],
    ["center", "\\begin{center} Centred on one line. \\end{center}", "Centred on one line. "],
  ])("keeps a %s on one line set apart like one on its own lines", async (name, line, shown) => {
    const text = `\\documentclass{article}\n\\begin{document}\nBefore.\n\n${line}\n\n\\end{document}\n`;
    const { editor } = await openEditor({ "main.tex": text }, mode);
    editor.view.dispatch({ selection: { anchor: text.length } });
    await expect.poll(() => lines(`.cm-line.cm-block-${name}`)).toEqual([shown]);
    expect(document.querySelector(".cm-content")?.textContent).not.toMatch(
      /\{quote\}|\{center\}|∙/,
    );
    expect(editor.view.state.doc.toString()).toBe(text);
  });
});
