import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import type { Range } from "../scan/ranges";
import { layLines, type LayoutOptions } from "./line-layout";
import { changedItems, layLinesAgain } from "./relaid-lines";
import { walkText } from "./walk";

const tex = String.raw;

/** A section with each kind of line the layout hides, shrinks, joins or tells of. */
function section(index: number): string {
  return [
    tex`\section{Part ${index}}\label{sec:${index}}`,
    `Shelf seas answer the \\emph{ocean} with $a_${index}$ and`,
    "a line that joins the one before, % a remark after text",
    "% a comment line of its own",
    tex`\noindent`,
    "",
    "",
    tex`\vspace{1em} % why the gap`,
    "Words after the gap.",
    "\\begin{figure}",
    "\\caption{Drawn by another layer}",
    "\\end{figure} % redraw",
    "",
    tex`\subsection{More ${index}}`,
    "% said of what follows",
    "",
    "Last words of the part.",
    "",
  ].join("\n");
}

const DOCUMENT = `\\documentclass{article}\n\\begin{document}\n${Array.from({ length: 8 }, (_, index) => section(index)).join("\n")}\\end{document}\n`;

/** The figures, which another layer draws. */
function spansOf(text: string): Range[] {
  return [...text.matchAll(/\\begin\{figure\}[^]*?\\end\{figure\}/g)].map((match) => ({
    from: match.index,
    to: match.index + match[0].length,
  }));
}

interface Step {
  text: string;
  doc: Text;
  items: ReturnType<typeof walkText>;
  options: LayoutOptions;
}

function step(text: string): Step {
  return {
    text,
    doc: Text.of(text.split("\n")),
    items: walkText(text, {}),
    options: { spans: spansOf(text), opened: () => false },
  };
}

/** Replaces `from`..`to`, and lays out the new text both ways: again from the old layout, and whole. */
function edit(before: Step, from: number, to: number, insert: string) {
  const after = step(before.text.slice(0, from) + insert + before.text.slice(to));
  const earlier = layLines(before.doc, before.items, before.options);
  const whole = layLines(after.doc, after.items, after.options);
  const edits = [{ fromA: from, toA: to, fromB: from, toB: from + insert.length }];
  const by = insert.length - (to - from);
  const change = changedItems(before.items, after.items, edits);
  const near = (low: number, high: number) =>
    after.items.filter((item) => item.to >= low && item.from <= high);
  // As in the editor, spans of other layers that moved otherwise than the text call for a whole
  // layout.
  const moved = before.options.spans.map((span) => ({
    from: span.from >= to ? span.from + by : span.from,
    to: span.to > from ? span.to + by : span.to,
  }));
  const sameSpans = JSON.stringify(moved) === JSON.stringify(after.options.spans);
  const again =
    change && sameSpans && layLinesAgain(after.doc, earlier, change, by, near, after.options);
  return { after, whole, again, change };
}

const at = (needle: string, from = DOCUMENT.indexOf("Part 4")) => DOCUMENT.indexOf(needle, from);

describe("the line layout laid out again around an edit", () => {
  // Each changes which lines hide, shrink, join or carry a note, near the edit or after it.
  it.each([
    ["a letter in a paragraph", at("ocean"), 0, "x"],
    ["a comment at the end of a line", at("and\n") + 3, 0, " % new"],
    ["a line of its own that is a comment", at("Words after"), 0, "% hidden now\n"],
    ["a markup command", at("Words after"), 0, tex`\noindent `],
    ["markup alone on a line", at("Last words"), 0, tex`\medskip` + "\n"],
    ["a gap", at("Shelf seas"), 0, tex`\vspace{2em}` + "\n"],
    ["a page break", at("Last words"), 0, tex`\newpage` + "\n"],
    ["a heading", at("Words after"), 0, tex`\subsection{New}` + "\n"],
    ["a blank line that parts a paragraph", at("a line that joins"), 0, "\n"],
    ["blank lines before a heading", at(tex`\subsection`), 0, "\n\n"],
    ["text on a hidden comment line", at("% a comment line"), 0, "Text "],
    ["a line break that splits a joined line", at("joins the one"), 0, "\n"],
  ])("gives the whole layout after typing %s", (_name, from, length, insert) => {
    const { whole, again } = edit(step(DOCUMENT), from, from + length, insert);
    expect(again).not.toBeNull();
    expect(again).toEqual(whole);
  });

  it.each([
    ["a comment line, which a note told of", at("% a comment line"), "% a comment line\n"],
    ["a gap line", at(tex`\vspace`), tex`\vspace{1em} % why the gap` + "\n"],
    ["the markup that hid a line", at(tex`\noindent`), tex`\noindent`],
    ["a blank line between paragraphs", at("\n\n\\subsection"), "\n"],
    ["a heading's markup", at(tex`\subsection`), tex`\subsection{`],
    ["a line break that joined two lines", at("and\n") + 3, "\n"],
  ])("gives the whole layout after deleting %s", (_name, from, deleted) => {
    const { whole, again } = edit(step(DOCUMENT), from, from + deleted.length, "");
    expect(again).not.toBeNull();
    expect(again).toEqual(whole);
  });

  it("lays out again only a few lines around the edit", () => {
    const { change, after } = edit(step(DOCUMENT), at("ocean"), at("ocean"), tex`\textbf{x}`);
    const lines = (range: Range) =>
      after.doc.lineAt(range.to).number - after.doc.lineAt(range.from).number;
    expect(change).not.toBeNull();
    expect(lines(change as Range)).toBeLessThan(3);
  });

  it("stays true over a run of edits, each laid out from the layout before", () => {
    let current = step(DOCUMENT);
    let seed = 11;
    const random = (below: number) => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return seed % below;
    };
    const inserts = ["a", " ", "\n", "\n\n", "% c", "\\noindent", "\\vspace{1em}", "\\section{S}"];
    inserts.push("\\newpage\n", "{", "}", "$", "\\");
    let laidAgain = 0;
    for (let round = 0; round < 120; round++) {
      const body = current.text.indexOf("\\begin{document}") + 17;
      const from = body + random(current.text.length - body - 16);
      const deletes = random(3) === 0 ? random(12) : 0;
      const to = Math.min(from + deletes, current.text.length - 16);
      const insert = deletes > 0 && random(2) === 0 ? "" : inserts[random(inserts.length)];
      const { after, whole, again } = edit(current, from, to, insert);
      if (again) {
        laidAgain++;
        expect(again, `round ${round}`).toEqual(whole);
      }
      current = after;
    }
    // Most edits lie between lines that show text, which bound what is laid out again.
    expect(laidAgain).toBeGreaterThan(80);
  });
});
