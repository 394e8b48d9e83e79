import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { describe, expect, test } from "vitest";
import { readBlocks } from "../blocks/read-blocks";
import type { EditResult } from "../edit-result";
import { preambleAdditions } from "../preamble/additions";
import { applyChanges } from "../scan/changes";
import { blockMenu, placementOf, sizeOf } from "./menu";
import { deleteUnit, duplicateUnit, moveUnit, moveUnitBy } from "./moves";
import { type Operation, runOperation } from "./operations";
import { bodyStart, cutUnits, targetAt } from "./units";

const preamble = "\\documentclass{article}\n\\begin{document}\n";
const paper = (body: string) => `${preamble}${body}\\end{document}\n`;

function targetOf(text: string, needle: string) {
  const blocks = readBlocks(text);
  const units = cutUnits(text, blocks, text.indexOf("\\begin{document}"));
  const target = targetAt(text, blocks, units, text.indexOf(needle));
  if (!target) throw new Error(`no unit at ${needle}`);
  return { target, units };
}

/** The text after `op` on the unit holding `needle`, with what the preamble needs added. */
function edited(text: string, needle: string, op: Operation): string {
  const result = runOperation(text, targetOf(text, needle).target, op) as EditResult;
  const additions = preambleAdditions(text, result);
  return applyChanges(text, [...(additions ? [additions] : []), ...result.changes]);
}

describe("units and moves", () => {
  test("cuts headings with their label line, paragraphs and blocks", () => {
    const text = paper(
      "\\section{A}\n\\label{sec:a}\none\ntwo\n\n\\begin{equation}\nx\n\\end{equation}\nend\n",
    );
    const units = cutUnits(text, readBlocks(text), text.indexOf("\\begin{document}"));
    expect(units.map((unit) => [unit.kind, text.slice(unit.from, unit.to)])).toEqual([
      ["heading", "\\section{A}\n\\label{sec:a}"],
      ["paragraph", "one\ntwo"],
      ["block", "\\begin{equation}\nx\n\\end{equation}"],
      ["paragraph", "end"],
    ]);
  });

  test("cuts a heading whose title spans lines as one, its braces matched", () => {
    const text = paper(
      "\\section{Results % note\n}\\label{sec:res}\nPara one.\n\n\\section{Open\nend\nPara two.\n",
    );
    const units = cutUnits(text, readBlocks(text), text.indexOf("\\begin{document}"));
    expect(units.map((unit) => [unit.kind, text.slice(unit.from, unit.to)])).toEqual([
      ["heading", "\\section{Results % note\n}\\label{sec:res}"],
      ["paragraph", "Para one."],
      // Unclosed before the paragraph ends, it is no heading.
      ["paragraph", "\\section{Open\nend\nPara two."],
    ]);
  });

  test("a paragraph dragged above another keeps one blank line between them", () => {
    const text = "first\n\nsecond\n";
    const units = cutUnits(text, readBlocks(text));
    const moved = moveUnit(text, units[1], 0);
    expect(applyChanges(text, moved!.changes)).toBe("second\n\nfirst\n");
    expect(moved!.cursor).toBe(0);
    expect(moveUnit(text, units[1], text.indexOf("second"))).toBeNull();
  });

  test("moving to the end of a text without a final line break adds none after", () => {
    const text = "first\n\nsecond";
    const units = cutUnits(text, readBlocks(text));
    expect(applyChanges(text, moveUnit(text, units[0], text.length)!.changes)).toBe(
      "second\nfirst",
    );
  });

  test("move up and down swap neighbours and keep the cursor in the unit", () => {
    const text = "one\n\ntwo\n\nthree\n";
    const units = cutUnits(text, readBlocks(text));
    const down = moveUnitBy(text, units, 1, 1)!;
    const after = applyChanges(text, down.changes);
    expect(after).toBe("two\n\none\n\nthree\n");
    expect(after.slice(down.cursor)).toMatch(/^ne\n/);
    expect(moveUnitBy(text, units, 0, -1)).toBeNull();
  });

  test("a duplicate gets the first free label, and delete leaves one blank line", () => {
    const body = "\\begin{figure}\n\\caption{C}\\label{a}\n\\end{figure}\n\nx \\label{a-2}\n";
    const text = paper(body);
    const { target } = targetOf(text, "\\caption");
    const copy = applyChanges(text, duplicateUnit(text, target.unit).changes);
    expect(copy).toContain("\\label{a}\n\\end{figure}\n\\begin{figure}\n\\caption{C}\\label{a-3}");
    const para = "one\n\ntwo\n\nthree\n";
    const units = cutUnits(para, readBlocks(para));
    expect(applyChanges(para, deleteUnit(para, units[1]).changes)).toBe("one\n\nthree\n");
    expect(applyChanges(para, deleteUnit(para, units[2]).changes)).toBe("one\n\ntwo\n");
  });
});

describe("turning text into another kind", () => {
  test.each([
    ["a paragraph into a heading", "one\ntwo\n", "one", "section", "\\section{one two}\n"],
    [
      "a commented paragraph keeps its comment above",
      "one % note\ntwo\n",
      "one",
      "section",
      "% note\n\\section{one two}\n",
    ],
    [
      "a commented paragraph into a quote keeps its lines as they were",
      "one % note\ntwo\n",
      "one",
      "quote",
      "\\begin{quote}\n  one % note\n  two\n\\end{quote}\n",
    ],
    [
      "a commented heading into a quote keeps its label and puts the comment above",
      "\\section{A} % x\n\\label{sec:a}\n",
      "\\section",
      "quote",
      "% x\n\\begin{quote}\n  A\n\\label{sec:a}\n\\end{quote}\n",
    ],
    [
      "a heading into a list keeps its label",
      "\\section{A}\\label{sec:a}\n",
      "\\section",
      "itemize",
      "\\begin{itemize}\n  \\item A\n\\label{sec:a}\n\\end{itemize}\n",
    ],
    [
      "a heading into text",
      "\\section{A}\n\\label{sec:a}\n",
      "\\section",
      "text",
      "A\n\\label{sec:a}\n",
    ],
    [
      "a heading keeps its trailing comment",
      "\\section*{A} % x\n",
      "\\section",
      "subsection",
      "\\subsection*{A} % x\n",
    ],
    [
      "a heading whose title holds a comment and a line break stays whole",
      "\\section{Results % note\n}\\label{sec:res}\nPara one.\n",
      "\\section",
      "subsection",
      "\\subsection{Results % note\n}\n\\label{sec:res}\nPara one.\n",
    ],
    [
      "such a heading into a list puts its comment above and its title on the item",
      "\\section{Results % note\n}\\label{sec:res}\nPara one.\n",
      "\\section",
      "itemize",
      "% note\n\\begin{itemize}\n  \\item Results\n\\label{sec:res}\n\\end{itemize}\nPara one.\n",
    ],
  ])("%s", (_, body, needle, to, expected) => {
    const text = paper(body);
    expect(edited(text, needle, { kind: "text", to: to as never })).toBe(paper(expected));
  });

  test("a heading over lines gets a new reference name behind its title", () => {
    const text = paper("\\section{Long % why\ntitle} % after\nPara.\n");
    expect(edited(text, "\\section", { kind: "label", value: "long" })).toBe(
      paper("\\section{Long % why\ntitle} \\label{sec:long} % after\nPara.\n"),
    );
  });
});

describe("math conversions", () => {
  test.each([
    [
      "align into a single equation wraps the rows in aligned",
      "\\begin{align}\n  a &= b \\\\\n  c &= d\n\\end{align}\n",
      "equation",
      "\\begin{equation}\n  \\begin{aligned}\n    a &= b \\\\\n    c &= d\n  \\end{aligned}\n\\end{equation}\n",
    ],
    [
      "align into gather keeps each label on its row and the comment",
      "\\begin{align}\n  a &= b \\label{eq:a} \\\\ % first\n  c &= d \\label{eq:c}\n\\end{align}\n",
      "gather",
      "\\begin{gather}\n  a = b \\label{eq:a} \\\\\n  % first\n  c = d \\label{eq:c}\n\\end{gather}\n",
    ],
    [
      "a spacing after the row break stays with it",
      "\\begin{gather}\n  a \\\\[2pt]\n  b\n\\end{gather}\n",
      "align",
      "\\begin{align}\n  &a \\\\[2pt]\n  &b\n\\end{align}\n",
    ],
    [
      "the marks of cases are not alignment marks",
      "\\begin{align}\n  f &= \\begin{cases} 1 & x \\\\ 0 & y \\end{cases}\n\\end{align}\n",
      "gather",
      "\\begin{gather}\n  f = \\begin{cases} 1 & x \\\\ 0 & y \\end{cases}\n\\end{gather}\n",
    ],
    [
      "into inline math",
      "\\begin{align}\n  a &= b \\\\\n  c &= d\n\\end{align}\n",
      "inline",
      "$a = b c = d$\n",
    ],
    [
      "into inline math, with the comments on lines above",
      "\\[\n  a = b % why\n  + c\n\\]\n",
      "inline",
      "% why\n$a = b + c$\n",
    ],
  ])("%s", (_, body, to, expected) => {
    const text = paper(body);
    const result = edited(text, body.slice(0, 12), { kind: "math", to: to as never });
    expect(result.slice(result.indexOf("\\begin{document}"))).toBe(
      paper(expected).slice(preamble.indexOf("\\begin{document}")),
    );
  });

  test("a single or long equation leaves several labels alone", () => {
    const text = paper(
      "\\begin{align}\n  a &= b \\label{x} \\\\\n  c &= d \\label{y}\n\\end{align}\n",
    );
    const { target } = targetOf(text, "\\begin{align}");
    expect(runOperation(text, target, { kind: "math", to: "equation" })).toEqual({ changes: [] });
    expect(runOperation(text, target, { kind: "math", to: "multline" })).toEqual({ changes: [] });
  });
});

describe("the menu", () => {
  test("reads placement and size", () => {
    expect(placementOf("!htbp")).toBe("htbp");
    expect(placementOf("H")).toBe("H");
    expect(placementOf("p")).toBe("p");
    expect(placementOf(undefined)).toBe("tb");
    expect(sizeOf("0.66\\linewidth")).toBe("two-thirds");
    expect(sizeOf("0.7\\linewidth")).toBe("");
    expect(sizeOf("\\textwidth")).toBe("full");
  });

  test("has entries per kind, and the common actions last", () => {
    const text = paper("\\begin{theorem}\nx\n\\end{theorem}\n\nplain\n");
    const theorem = blockMenu(text, targetOf(text, "\\begin{theorem}").target);
    expect(theorem.title).toBe("Theorem");
    expect(theorem.entries.map((entry) => entry.id)).toEqual([
      "turn",
      "name",
      "label",
      "end",
      "latex",
      "duplicate",
      "delete",
    ]);
    expect(blockMenu(text, targetOf(text, "plain").target).title).toBe("Text");
  });

  test("a theorem name keeps brackets inside braces, and a new label gets the prefix", () => {
    const text = paper("\\begin{theorem}\nx\n\\end{theorem}\n");
    expect(
      edited(text, "\\begin{theorem}", { kind: "name", value: "{\\cite[Thm 2]{k}}" }),
    ).toContain("\\begin{theorem}[{\\cite[Thm 2]{k}}]");
    expect(edited(text, "\\begin{theorem}", { kind: "label", value: "main result" })).toContain(
      "\\begin{theorem}\n  \\label{thm:main-result}\n",
    );
  });

  // A theorem written on one line, or with its text on the line of `\begin` or `\end`.
  test.each([
    [
      "\\begin{theorem}A claim.\\end{theorem}",
      { kind: "theorem", to: "lemma" },
      "\\begin{lemma}A claim.\\end{lemma}",
    ],
    [
      "\\begin{theorem}[Bound] A claim. \\end{theorem} % kept",
      { kind: "theorem", to: "remark" },
      "\\begin{remark}[Bound] A claim. \\end{remark} % kept",
    ],
    [
      "\\begin{lemma}\nA claim.\\end{lemma}",
      { kind: "theorem", to: "corollary" },
      "\\begin{corollary}\nA claim.\\end{corollary}",
    ],
    [
      "\\begin{lemma}[N]A claim.\n\\end{lemma}",
      { kind: "theorem", to: "theorem" },
      "\\begin{theorem}[N]A claim.\n\\end{theorem}",
    ],
    [
      "\\begin{theorem}A claim.\\end{theorem}",
      { kind: "name", value: "Bound" },
      "\\begin{theorem}[Bound]A claim.\\end{theorem}",
    ],
    [
      "\\begin{theorem}[Bound]A claim.\\end{theorem}",
      { kind: "name", value: "Limit" },
      "\\begin{theorem}[Limit]A claim.\\end{theorem}",
    ],
    [
      "\\begin{theorem}[Bound] A claim.\\end{theorem}",
      { kind: "name", value: "" },
      "\\begin{theorem} A claim.\\end{theorem}",
    ],
    [
      "\\begin{theorem}[Bound] A claim.\\end{theorem}",
      { kind: "label", value: "main" },
      "\\begin{theorem}[Bound] \\label{thm:main} A claim.\\end{theorem}",
    ],
    [
      "\\begin{lemma}A claim.\n\\end{lemma}",
      { kind: "label", value: "main" },
      "\\begin{lemma}\\label{lem:main} A claim.\n\\end{lemma}",
    ],
    [
      "\\begin{theorem}[Bound]\\label{thm:a} A claim.\\end{theorem}",
      { kind: "label", value: "" },
      "\\begin{theorem}[Bound] A claim.\\end{theorem}",
    ],
  ] as [string, Operation, string][])("%j edited by %j gives %j", (theorem, op, result) => {
    const text = paper(`Before.\n\n${theorem}\n\nAfter \\ref{x}.\n`);
    expect(blockMenu(text, targetOf(text, "A claim").target).title).toMatch(/^(Theorem|Lemma)$/);
    const body = (paper: string) => paper.slice(paper.indexOf("\\begin{document}"));
    expect(body(edited(text, "A claim", op))).toBe(body(text.replace(theorem, result)));
  });

  test("a theorem on one line moves and goes whole", () => {
    const theorem = "\\begin{lemma}[Drift]A claim.\\end{lemma}";
    const text = paper(`Before.\n\n${theorem}\n\nAfter.\n`);
    const { units } = targetOf(text, "A claim");
    expect(units.map((unit) => text.slice(unit.from, unit.to))).toEqual([
      "Before.",
      theorem,
      "After.",
    ]);
    expect(applyChanges(text, moveUnitBy(text, units, text.indexOf("A claim"), -1)!.changes)).toBe(
      paper(`${theorem}\nBefore.\n\nAfter.\n`),
    );
    expect(applyChanges(text, deleteUnit(text, units[1]).changes)).toBe(
      paper("Before.\n\nAfter.\n"),
    );
  });

  test("a listing's reference name is made like any other and keeps its prefix", () => {
    const text = paper("\\begin{lstlisting}[language=C]\nx\n\\end{lstlisting}\n");
    const named = edited(text, "\\begin{lstlisting}", { kind: "label", value: " main loop " });
    expect(named).toContain("\\begin{lstlisting}[language=C, label=lst:main-loop]\n");
    expect(edited(named, "\\begin{lstlisting}", { kind: "label", value: "setup" })).toContain(
      "[language=C, label=lst:setup]",
    );
    expect(edited(named, "\\begin{lstlisting}", { kind: "label", value: "" })).toContain(
      "\\begin{lstlisting}[language=C]\n",
    );
  });

  test("a listing's options keep the commas inside a value, and lose a key without one", () => {
    const text = paper("\\begin{lstlisting}[caption={a,b},style=]\nx\n\\end{lstlisting}\n");
    expect(edited(text, "\\begin{lstlisting}", { kind: "line-numbers", on: true })).toContain(
      "\\begin{lstlisting}[caption={a,b}, numbers=left]\n",
    );
  });

  test.each([
    ["an equation left open across", "\\begin{equation}\n\n\\begin{document}\n\\end{equation}\n"],
    [
      "a listing before",
      "\\usepackage{f}\n\\begin{lstlisting}[{}]\n\n\\end{lstlisting}\n\\begin{document}",
    ],
  ])("%s the start of the document is no target", (_, text) => {
    const blocks = readBlocks(text);
    const units = cutUnits(text, blocks, bodyStart(text));
    expect(targetAt(text, blocks, units, text.indexOf("\\begin"))).toBeNull();
  });

  test("a chapter that lists a whole document gets no preamble inside the listing", () => {
    const text = "\\usepackage{x}\n\\begin{lstlisting}[]\n\\begin{document}\n\\end{lstlisting}";
    expect(edited(text, "\\begin{lstlisting}", { kind: "language", to: "Python" })).toBe(
      text.replace("[]", "[language=Python]"),
    );
  });
});

test("edited documents build", { timeout: TEX_TIMEOUT }, async () => {
  let text = paper(
    "\\section{Intro} % the start\n\\label{sec:intro}\n\n" +
      "\\begin{figure}\n  \\centering\n  \\includegraphics{example-image}\n  \\caption{A}\n  \\label{fig:a}\n\\end{figure}\n\n" +
      "\\begin{align}\n  a &= b \\label{eq:a} \\\\ % first\n  c &= d \\label{eq:c}\n\\end{align}\n\n" +
      "\\begin{proof}\nx\n\\end{proof}\n\n\\begin{theorem}\nx\n\\end{theorem}\n\n" +
      "\\begin{corollary}[Bound]One line.\\end{corollary}\n\n" +
      "\\subsection{Results % note\n}\\label{sec:res}\nSee \\ref{sec:intro}, \\ref{fig:a}, \\ref{eq:a}, \\ref{eq:c}, \\ref{sec:res}.\n",
  );
  text = text.replace(
    "\\documentclass{article}\n",
    "\\documentclass{article}\n\\usepackage{graphicx}\n",
  );
  text = edited(text, "\\includegraphics", { kind: "size", to: "half" });
  text = edited(text, "\\includegraphics", { kind: "placement", to: "H" });
  text = edited(text, "\\begin{align}", { kind: "math", to: "gather" });
  text = edited(text, "\\begin{theorem}", { kind: "theorem", to: "lemma" });
  text = edited(text, "One line", { kind: "theorem", to: "proposition" });
  expect(text).toContain("\\begin{proposition}[Bound]One line.\\end{proposition}\n");
  text = edited(text, "\\section", { kind: "text", to: "itemize" });
  text = edited(text, "\\subsection", { kind: "text", to: "section" });
  expect(text).toContain("\\usepackage{float}");
  expect(text).toContain("width=0.5\\linewidth");
  const build = await compileTex({ "main.tex": text }, { resolve: true });
  expect(build.errors, build.log.slice(-1500)).toEqual([]);
  expect(build.log).not.toMatch(/undefined references/);
});
