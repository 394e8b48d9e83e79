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

/** What a key or a paste may write: prose, and markup that opens and closes what it may. */
const TYPED = [
  "w",
  " ",
  "\n",
  "\n\n",
  "$",
  "$$",
  "{",
  "}",
  "[",
  "]",
  "\\",
  "%",
  "%% BEGIN ORVU TITLE\n",
  "\\[",
  "\\]",
  "\\item ",
  "\\emph{x}",
  "\\begin{itemize}\n",
  "\\end{itemize}",
  "\\begin{equation}",
  "\\end{equation}\n",
  "\\begin{verbatim}",
  "\\end{verbatim}",
  "\\begin{document}",
  "\\iftrue",
  "\\newif\\ifdraft",
  "\\fi",
  "\\section{New}",
  "\\label{x}",
  "\\caption{C}",
  "\\nomenclature{$n$}{a number}\n",
  "\\title{T}",
];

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
      "a paragraph broken before a block",
      edited("We follow", "Words.\n\n\\begin{equation}\n  q\n\\end{equation}\nWe follow"),
    ],
    ["an inline formula left open", edited("where $a$", "where $a")],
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

  it("answers after random edits what reading afresh answers, block for block", () => {
    let seed = 27;
    const next = () => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return seed / 2 ** 31;
    };
    for (const least of [1, 60, 300, 4096]) {
      const reader = new BlockReader(least);
      let current = text;
      reader.read(current);
      for (let edit = 0; edit < 300; edit++) {
        // Now and then at the very start or end, where parts begin and end.
        const place = next();
        const from =
          place < 0.05 ? 0 : place < 0.1 ? current.length : Math.floor(next() * current.length);
        const to = next() < 0.3 ? Math.min(current.length, from + Math.floor(next() * 40)) : from;
        const insert = next() < 0.2 ? "" : TYPED[Math.floor(next() * TYPED.length)];
        current = current.slice(0, from) + insert + current.slice(to);
        const replay = `${least} ${edit}: ${JSON.stringify({ from, to, insert })}`;
        const expected = readBlocks(current);
        const blocks = reader.read(current);
        expect(blocks.length, replay).toBe(expected.length);
        blocks.forEach((block, index) => expect(block, replay).toEqual(expected[index]));
      }
    }
  });

  it("keeps the blocks before an edit, and leaves its earlier answer as it was", () => {
    const reader = new BlockReader(100);
    const before = reader.read(text);
    const snapshot = structuredClone(before);
    // A list and a formula near the end: the formulas after it take new numbers.
    const at = text.lastIndexOf("\\begin{equation}");
    const list = "\\begin{itemize}\n\\item x\n\\end{itemize}\n\n";
    const after = reader.read(`${text.slice(0, at)}${list}\\[ x \\]\n\n${text.slice(at)}`);
    expect(before).toEqual(snapshot);
    const untouched = before.filter((block) => block.to < at - 100);
    expect(untouched.length).toBeGreaterThan(10);
    untouched.forEach((block, index) => expect(after[index]).toBe(block));
    // And read again from there, as after an undo.
    expect(reader.read(text)).toEqual(snapshot);
  });

  it("answers the same blocks for every prefix, as while a paper is typed", () => {
    const reader = new BlockReader(100);
    for (let end = 0; end <= text.length; end += 37) {
      const typed = text.slice(0, end);
      expect(reader.read(typed)).toEqual(readBlocks(typed));
    }
  });
});
