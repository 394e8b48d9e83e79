// @vitest-environment jsdom
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";

// TeX stops at the first `\end{document}`; the notes after it hold another, and the body shows
// one in a listing, which ends nothing.
const FILE = [
  "\\documentclass{article}",
  "\\begin{document}",
  "Body.",
  "\\begin{verbatim}",
  "\\end{document}",
  "\\end{verbatim}",
  "Last line.",
  "\\end{document}",
  "Notes kept after the end.",
  "\\end{document}",
  "",
].join("\n");

const END = FILE.indexOf("\\end{document}", FILE.indexOf("Last line."));
const LISTING = FILE.indexOf("\\begin{verbatim}");

describe("the end of the document in the rich modes", () => {
  it.each(["blocks", "visual"] as const)(
    "in %s mode an edit that reaches the first of two ends changes nothing",
    async (mode) => {
      const { editor } = await openEditor({ "main.tex": FILE }, mode);
      const { view } = editor;
      const edits: [number, number, string][] = [
        [END, END + 1, "delete.forward"],
        [END - 1, END, "delete.backward"],
        [END - 3, END + 16, "delete.cut"],
        [FILE.indexOf("Body."), END + 20, "delete.cut"],
      ];
      for (const [from, to, userEvent] of edits) {
        view.dispatch({ changes: { from, to }, userEvent });
        expect(view.state.doc.toString()).toBe(FILE);
      }
    },
  );

  it.each(["blocks", "visual"] as const)(
    "in %s mode a listing that shows an end is cut as any other text",
    async (mode) => {
      const { editor } = await openEditor({ "main.tex": FILE }, mode);
      const { view } = editor;
      const to = FILE.indexOf("Last line.");
      view.dispatch({ changes: { from: LISTING, to }, userEvent: "delete.cut" });
      expect(view.state.doc.toString()).toBe(FILE.slice(0, LISTING) + FILE.slice(to));
    },
  );
});
