import paper from "@test/papers/field-notes.tex?raw";
import { describe, expect, it } from "vitest";
import { BlockReader } from "./block-reader";
import { readBlocks } from "./read-blocks";

const tex = String.raw;
/** The paper twice over, so that it falls into several parts that edits can reach across. */
const [head, body] = paper.split("\\maketitle\n");
const text = `${head}\\maketitle\n${body.replace("\\end{document}", "")}${body}`;

/** Replaces the first `find` after `after` by `by`. */
function edited(find: string, by: string, after = ""): (text: string) => string {
  return (before) => {
    const at = before.indexOf(find, before.indexOf(after));
    return before.slice(0, at) + by + before.slice(at + find.length);
  };
}

describe("reading the blocks again after an edit", () => {
  it.each([
    ["a letter in a formula", edited("\\omega t", "\\omega xt")],
    ["an unclosed group", edited("\\label{lem:drift}", "\\label{lem:drift")],
    ["a group closed again", edited("v > 0", "v > 0}")],
    ["an unclosed verbatim", edited("\\newpage", "\\begin{verbatim}\n\\newpage")],
    ["a condition left open", edited("\\else\\fi", "\\else")],
    ["a new title", edited("Tides", "Waves")],
    ["a title group left open", edited("Funded by nobody.}}", "Funded by nobody.}")],
    ["a generated region", edited("\\newpage", "%% BEGIN ORVU PREAMBLE\n\\newpage")],
    ["comment runs joined", edited("% kept in case\n", "% kept in case\n%\n\n% x\n")],
    ["a blank line removed", edited("\n\n\\begin{table}", "\n\\begin{table}")],
    [
      "a second document",
      edited("\\section{Method}", tex`\begin{document}` + "\n\\section{Method}"),
    ],
    ["everything", () => ""],
  ])("%s", (_name, edit) => {
    for (const least of [1, 200, 4096]) {
      const reader = new BlockReader(least);
      reader.read(text);
      const after = edit(text);
      expect(reader.read(after)).toEqual(readBlocks(after));
      // And back, as an undo does.
      expect(reader.read(text)).toEqual(readBlocks(text));
    }
  });

  it("answers the same blocks for every prefix, as while a paper is typed", () => {
    const reader = new BlockReader(100);
    for (let end = 0; end <= text.length; end += 37) {
      const typed = text.slice(0, end);
      expect(reader.read(typed)).toEqual(readBlocks(typed));
    }
  });
});
