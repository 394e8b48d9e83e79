import { compileTex } from "@test/tex";
import { describe, expect, test } from "vitest";
import { preambleAdditions } from "../preamble/additions";
import { applyChanges } from "../scan/changes";
import {
  type Format,
  formatNeeds,
  inlineMathStyle,
  toggleFormat,
  toggleInlineMath,
} from "./inline-format";

/** `[` and `]` mark the selection, `|` a cursor. */
function run(
  marked: string,
  edit: (text: string, range: { from: number; to: number }) => ReturnType<typeof toggleFormat>,
) {
  const cursor = marked.indexOf("|");
  const from = cursor >= 0 ? cursor : marked.indexOf("[");
  const text = marked.replace(/[|[\]]/g, "");
  const to = cursor >= 0 ? cursor : marked.indexOf("]") - 1;
  const result = edit(text, { from, to });
  const after = applyChanges(text, result.changes);
  const { from: a, to: b } = result.selection;
  return a === b
    ? `${after.slice(0, a)}|${after.slice(a)}`
    : `${after.slice(0, a)}[${after.slice(a, b)}]${after.slice(b)}`;
}

describe("formats", () => {
  test.each<[Format, string, string]>([
    ["textbf", "a [word] b", "a \\textbf{[word]} b"],
    ["textbf", "a [\\textbf{word}] b", "a [word] b"],
    ["textbf", "a \\textbf{[word]} b", "a [word] b"],
    ["textbf", "a \\textbf{wo|rd} b", "a wo|rd b"],
    ["emph", "a \\textit{x {y} |z}", "a x {y} |z"],
    ["textbf", "a | b", "a \\textbf{|} b"],
    ["texttt", "a \\textbf{x|}", "a \\textbf{x\\texttt{|}}"],
  ])("%s on %j", (format, before, after) => {
    expect(run(before, (text, range) => toggleFormat(text, range, format))).toBe(after);
  });

  test("strike-out loads ulem without changing \\emph", async () => {
    const text = "\\documentclass{article}\n\\begin{document}\nA word.\n\\end{document}\n";
    const from = text.indexOf("word");
    const edit = toggleFormat(text, { from, to: from + 4 }, "sout");
    const additions = preambleAdditions(text, formatNeeds("sout"));
    const result = applyChanges(text, [additions!, ...edit.changes]);
    expect(result).toContain("\\usepackage[normalem]{ulem}");
    expect(result).toContain("\\sout{word}");
    const build = await compileTex({ "main.tex": result });
    expect(build.errors).toEqual([]);
  });
});

describe("inline math", () => {
  test.each([
    ["a [x] b", "a $[x]$ b"],
    ["a $[x]$ b", "a [x] b"],
    ["a $x|y$ b", "a x|y b"],
    ["a $|$ b", "a | b"],
    ["\\(p\\) \\(q\\) $r$ [x]", "\\(p\\) \\(q\\) $r$ \\([x]\\)"],
    ["$$ d $$ $e$ [x]", "$$ d $$ $e$ $[x]$"],
  ])("%j", (before, after) => {
    expect(run(before, toggleInlineMath)).toBe(after);
  });

  test("counts formulas outside comments", () => {
    expect(inlineMathStyle("\\(a\\) % $b$ $c$ $d$")).toBe("paren");
  });
});
