// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { compileTex } from "@test/tex";
import { describe, expect, it } from "vitest";

const texts = (selector: string) =>
  [...document.querySelectorAll(selector)].map((node) => node.textContent);

describe.each(["blocks", "visual"] as const)("a theorem in %s mode", (mode) => {
  // Each as TeX prints it: its head starts the text, whatever lines the markers stand on.
  const THEOREMS = [
    ["\\begin{theorem}", "On its own lines.", "\\end{theorem}"],
    ["\\begin{theorem}On one line.\\end{theorem}"],
    ["\\begin{lemma}[Drift] Named on one line. \\end{lemma} % checked"],
    ["\\begin{lemma}", "Before the foot.\\end{lemma}"],
    ["\\begin{proof}After the head.", "\\end{proof}"],
  ];

  it("shows its head and its text, and none of its markup", async () => {
    const body = THEOREMS.map((theorem) => [...theorem, "", "Between."].join("\n"));
    const preamble =
      "\\documentclass{article}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n\\newtheorem{lemma}[theorem]{Lemma}\n";
    const text = `${preamble}\\begin{document}\n${body.join("\n")}\n\\end{document}\n`;
    const { editor } = await openEditor({ "main.tex": text }, mode);
    editor.view.dispatch({ selection: { anchor: text.length } });
    await expect.poll(() => texts(".cm-theorem-title")).toHaveLength(THEOREMS.length);
    expect(texts(".cm-theorem-title")).toEqual([
      "Theorem 1",
      "Theorem 2",
      "Lemma 3",
      "Lemma 4",
      "Proof",
    ]);
    expect(texts(".cm-theorem-name.cm-block-filled")).toEqual(["Drift"]);
    expect(document.querySelectorAll(".cm-block-qed")).toHaveLength(1);
    const shown = texts(".cm-line.cm-block-theorem").join("\n");
    for (const words of [
      "On its own lines.",
      "On one line.",
      "Named on one line.",
      "Before the foot.",
      "After the head.",
    ])
      expect(shown).toContain(words);
    expect(document.querySelector(".cm-content")?.textContent).not.toMatch(
      /theorem\}|lemma\}|proof\}|\[Drift\]|∙/,
    );
    expect(editor.view.state.doc.toString()).toBe(text);
  });

  it("keeps a cursor at the start of a one-line theorem behind its markup", async () => {
    const line = "\\begin{theorem}[Bound] A claim.\\end{theorem}";
    const text = `\\documentclass{article}\n\\begin{document}\nBefore.\n\n${line}\n\\end{document}\n`;
    const { editor } = await openEditor({ "main.tex": text }, mode);
    const start = text.indexOf(line);
    editor.view.dispatch({ selection: { anchor: start - 1 } });
    await expect.poll(() => texts(".cm-theorem-title")).toEqual(["Theorem"]);
    editor.view.dispatch({ selection: { anchor: start }, userEvent: "select" });
    expect(editor.view.state.selection.main.head).toBe(text.indexOf("A claim"));
  });
});

describe.each(["blocks", "visual"] as const)("a theorem's name in %s mode", (mode) => {
  it("prints the macros that the \\def and \\let in force where it stands give", async () => {
    // A group's \def and \let end at its \endgroup; the last theorem sees the preamble's again.
    const body = [
      "\\begingroup\\def\\who{Gauss}\\let\\i\\textbf",
      "\\begin{theorem}[\\i \\who] Inside.\\end{theorem}",
      "\\endgroup",
      "",
      "\\begin{theorem}[\\who] Outside.\\end{theorem}",
    ].join("\n");
    const text = `\\documentclass{article}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n\\newcommand\\who{Euler}\n\\begin{document}\n${body}\n\\end{document}\n`;
    const { editor } = await openEditor({ "main.tex": text }, mode);
    editor.view.dispatch({ selection: { anchor: text.length } });
    await expect.poll(() => texts(".cm-theorem-name")).toEqual(["Gauss", "Euler"]);
    expect(editor.view.state.doc.toString()).toBe(text);
  });
});

describe.each(["blocks", "visual"] as const)("a theorem's number in %s mode", (mode) => {
  it("is the one the PDF prints, before a build and after it, with the title TeX gives", async () => {
    const text = [
      "\\documentclass{article}",
      "\\usepackage{amsthm,results}",
      "\\newtheorem{theorem}{Theorem}",
      "\\newtheorem{lemma}[theorem]{Lemma}",
      "\\newtheorem{corollary}{Folgerung}[section]",
      "\\newtheorem*{remark}{Remark}",
      "\\begin{document}",
      "\\begin{theorem}[Orvu's rule] First.\\end{theorem}",
      "\\section{Tides}",
      "\\begin{lemma}\\label{l} Second.\\end{lemma}",
      "\\begin{corollary}\\label{s} Third.\\end{corollary}",
      "\\begin{remark} Fourth.\\end{remark}",
      "\\begin{proposition}\\label{p} Fifth.\\end{proposition}",
      "\\end{document}",
      "",
    ].join("\n");
    // A package's theorems are numbered by the build alone.
    const files = { "main.tex": text, "results.sty": "\\newtheorem{proposition}{Proposition}\n" };
    const { outputs, errors } = await compileTex(files);
    expect(errors).toEqual([]);
    const { editor, core, session } = await openEditor(files, mode);
    editor.view.dispatch({ selection: { anchor: text.length } });
    const heads = () =>
      [...document.querySelectorAll(".cm-theorem-head")].map((head) => head.textContent);
    const counted = ["Theorem 1Orvu's rule.", "Lemma 2.", "Folgerung 1.1.", "Remark."];
    await expect.poll(heads).toEqual([...counted, "Proposition."]);
    // After the build a label's number is the one in the .aux; the unlabelled keep their count.
    expect(outputs["main.aux"]).toContain("\\newlabel{p}{{1}");
    core.outputs.set("main.aux", outputs["main.aux"]);
    await session.references.loadMarks();
    await expect.poll(heads).toEqual([...counted, "Proposition 1."]);
    expect(editor.view.state.doc.toString()).toBe(text);
  });
});
