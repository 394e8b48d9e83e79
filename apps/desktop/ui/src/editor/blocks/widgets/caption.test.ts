// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { expect, it, vi } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";

const FIGURE = [
  "\\begin{figure}",
  "  \\centering",
  "  \\caption{Flow $u_x$ after \\cite{moon}, as in \\ref{nowhere}}",
  "  \\label{fig:flow}",
  "\\end{figure}",
].join("\n");
const MAIN = `\\documentclass{article}\n\\begin{document}\nText.\n\n${FIGURE}\n\\end{document}\n`;

it("draws a caption's formulas and chips with the caption's own classes", async () => {
  // KaTeX's first load into a fresh page can take longer than any wait here on a busy machine.
  await loadTypesetter();
  const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
  const caption = await vi.waitUntil(
    () => editor.view.dom.querySelector(".cm-block-caption .cm-caption-math"),
    10_000,
  );
  const field = caption.closest(".cm-block-caption")!;
  await vi.waitFor(
    () => expect(field.querySelector(".cm-caption-math .katex")).not.toBeNull(),
    10_000,
  );
  const chips = [...field.querySelectorAll(".cm-caption-chip")].map((chip) => chip.className);
  expect(chips).toEqual([
    "cm-caption-chip cm-caption-chip-cite cm-caption-chip-missing",
    "cm-caption-chip cm-caption-chip-ref cm-caption-chip-missing",
  ]);
  // Nothing of the text's own look is left in the caption.
  expect(field.querySelector(".cm-chip, .cm-math")).toBeNull();
});

it("writes a caption typed into, still focused, when the editor is asked before a close", async () => {
  const { editor } = await openEditor({ "main.tex": MAIN }, "blocks");
  const field = await vi.waitUntil(() =>
    editor.view.dom.querySelector<HTMLElement>(".cm-block-caption.cm-inline-field"),
  );
  field.focus();
  field.textContent = "Typed before the close";
  field.dispatchEvent(new Event("input"));
  expect(editor.view.state.doc.toString()).not.toContain("Typed before");

  await editor.flushPendingEdits();
  expect(editor.view.state.doc.toString()).toContain("\\caption{Typed before the close}");
  expect(field.textContent).toBe("Typed before the close");
});

it("shows a caption that stands between other lines of its float once, in the float's head", async () => {
  const table = [
    "\\begin{table}",
    "\\hrule\\small",
    "\\begin{tabular}{ll}",
    "a & b \\\\",
    "\\end{tabular}",
    "\\caption{Options of the",
    "package}\\label{t:options}",
    "\\medskip\\hrule",
    "\\end{table}",
  ].join("\n");
  const main = `\\documentclass{article}\n\\begin{document}\nText.\n\n${table}\n\\end{document}\n`;
  const { editor } = await openEditor({ "main.tex": main }, "visual");
  await vi.waitUntil(() => editor.view.dom.querySelector(".cm-block-caption"));
  await vi.waitFor(() =>
    expect(editor.view.contentDOM.textContent!.split("package")).toHaveLength(2),
  );
  expect(editor.view.dom.querySelector(".cm-block-caption")!.textContent).toBe(
    "Options of the package",
  );
});

it.each(["blocks", "visual"] as const)(
  "prints a caption's macros as the \\def and \\let made before it in its float do, in %s mode",
  async (mode) => {
    // Each float is a group: what the first one defines is gone by the second, as in TeX.
    const floats = [
      "\\begin{figure}",
      "\\def\\where{inside}\\let\\i\\textit",
      "\\caption{\\i{Flow} \\where}",
      "\\end{figure}",
      "",
      "\\begin{figure}",
      "\\caption{Rest \\where}",
      "\\end{figure}",
    ].join("\n");
    const main = `\\documentclass{article}\n\\def\\where{outside}\n\\begin{document}\nText.\n\n${floats}\n\\end{document}\n`;
    const { editor } = await openEditor({ "main.tex": main }, mode);
    const captions = () =>
      [...editor.view.dom.querySelectorAll(".cm-block-caption")].map((field) => field.textContent);
    await expect.poll(captions).toEqual(["Flow inside", "Rest outside"]);
    const first = editor.view.dom.querySelector(".cm-block-caption")!;
    expect(first.querySelector(".cm-visual-italic")?.textContent).toBe("Flow");
    expect(editor.view.state.doc.toString()).toBe(main);
  },
);
