import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { describe, expect, it } from "vitest";
import { applyChanges } from "../scan/changes";
import { footnoteText, macroBody, setFootnoteText } from "./note-edits";

describe("a footnote's new text", () => {
  it.each([
    ["  A note.  ", "A note."],
    ["First.\n\n\n  Second.", "First.\nSecond."],
    ["Joined\nas TeX joins them.", "Joined\nas TeX joins them."],
    ["A note % why", "A note % why\n"],
    ["A price of 5\\%", "A price of 5\\%"],
    ["Closed} early {and", "Closed\\} early \\{and"],
    ["\\textbf{kept}", "\\textbf{kept}"],
  ])("%j is written %j", (typed, written) => {
    expect(footnoteText(typed)).toBe(written);
  });

  it("changes nothing when it stays the same", () => {
    const text = "Text\\footnote{A note.} more.";
    const content = { from: text.indexOf("A note"), to: text.indexOf("}") };
    expect(setFootnoteText(text, content, " A note. ")).toEqual([]);
  });

  it(
    "keeps the closing brace behind a comment, so that the document still builds",
    async () => {
      const text =
        "\\documentclass{article}\n\\begin{document}\nText\\footnote{Old.} after.\n\\end{document}\n";
      const content = { from: text.indexOf("Old."), to: text.indexOf("Old.") + 4 };
      const edited = applyChanges(text, setFootnoteText(text, content, "New note % a remark\n\n"));
      expect(edited).toContain("\\footnote{New note % a remark\n} after.");
      const build = await compileTex({ "main.tex": edited });
      expect(build.errors).toEqual([]);
      expect(build.text).toContain("New note");
      expect(build.text).toContain("after.");
    },
    TEX_TIMEOUT,
  );
});

describe("a macro's new body", () => {
  it.each([
    ["Ada", "Ada"],
    ["Ada % the first\n", "Ada % the first\n"],
    ["Ada % the first", "Ada % the first\n"],
    ["Ada}", "Ada\\}"],
  ])("%j is written %j", (typed, written) => {
    expect(macroBody(typed)).toBe(written);
  });
});
