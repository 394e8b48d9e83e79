import { EditorState } from "@codemirror/state";
import paper from "@test/papers/field-notes.tex?raw";
import { describe, expect, it } from "vitest";
import { writeMarkedBlock } from "../generated-regions";
import { applyChanges } from "../scan/changes";
import type { Range } from "../scan/ranges";
import { parseLatex } from "../syntax/parser";
import { type Block, blockFamily, blockTitle, isNumbered } from "./block";
import {
  branchLabel,
  branchValue,
  conditionalBranch,
  conditionalSegments,
  findDefinitionBody,
} from "./branches";
import { figurePanels } from "./figure-panels";
import { isMathBlock } from "./math-blocks";
import { addFigurePackage, figureSource, placeFigure } from "./new-figure";
import { readBlocks } from "./read-blocks";
import { shiftBlocks } from "./shift-blocks";

const tex = String.raw;
/** Texts are written on one line here, with " | " for a line break. */
const lines = (text: string) => text.replaceAll(" | ", "\n");
const blocksOf = (text: string) => readBlocks(lines(text));
const slice = ({ from, to }: Range, text = paper) => text.slice(from, to);
const bodyOf = (block: Block) => paper.slice(block.bodyFrom, block.bodyTo).trim();

describe("the blocks of a paper", () => {
  const blocks = readBlocks(paper);
  const named = (name: string) => blocks.filter((block) => block.name === name)[0];

  it("come in order with their nesting", () => {
    expect(blocks.map((block) => ">".repeat(block.depth) + block.name).join(" ")).toBe(
      "begin-document title label equation lemma >\\[ itemize >enumerate lines table ifcase " +
        "ifthenelse lstlisting pagebreak bibliography end-document",
    );
    expect(named("\\[")).toMatchObject({ base: "equation", ordinal: 1, parent: 4 });
    expect(named("enumerate").listLevel).toBe(2);
  });

  it("carry their labels, captions and arguments", () => {
    expect(named("title").args).toEqual([
      "Tides & Sandbars",
      "Ann Lee, Harbour Institute, ann_lee@example.org, Bo Wu, Delta College",
      "Today",
    ]);
    expect(paper.slice(0, named("label").anchor)).toMatch(/\{Method\}$/);
    expect(named("equation").label?.text).toBe("eq:height");
    expect(named("lemma")).toMatchObject({
      option: { text: "Drift" },
      label: { text: "lem:drift" },
    });
    expect(bodyOf(named("lemma"))).toMatch(/^A bar/);
    expect(bodyOf(named("table"))).toMatch(/^\\begin\{tabular\}[^]*\\end\{tabular\}$/);
    expect(named("lstlisting")).toMatchObject({
      args: ["Python", "numbers"],
      caption: { text: "The fit" },
    });
    expect(named("bibliography").args).toEqual(["plain", "refs"]);
    expect(named("enumerate").items.map((item) => item.marker)).toEqual(["(i)", "(ii)", "(ii)"]);
    for (const span of blocks.flatMap((block) => [block.option, block.label, block.caption])) {
      if (span) expect(slice(span)).toBe(span.text);
    }
  });

  it("choose and lay out the branches of conditionals", () => {
    const [cases, equal] = [named("ifcase"), named("ifthenelse")];
    const chosen = (block: Block, value?: string) => conditionalBranch(block, () => value);
    // A value that is no number takes the else branch, or none; only an unknown one decides nothing.
    expect(["1", "5", "two", "", undefined].map((value) => chosen(cases, value))).toEqual([
      1,
      2,
      2,
      2,
      null,
    ]);
    const [noElse] = blocksOf(tex`\ifcase\n | a | \or | b | \fi`);
    expect(["1", "two"].map((value) => chosen(noElse, value))).toEqual([1, -1]);
    const [below] = blocksOf(tex`\ifnum\n<3 | a | \else | b | \fi`);
    expect(["2", "3", "two"].map((value) => chosen(below, value))).toEqual([0, 1, 1]);
    expect([" north", "south"].map((value) => chosen(equal, value))).toEqual([0, 1]);
    const offers = (block: Block) =>
      block.branches.map((it) => [branchLabel(block, it), branchValue(block, it)]);
    expect(offers(cases)).toEqual([
      ["version = 0", "0"],
      ["version = 1", "1"],
      ["Any other value", "2"],
    ]);
    expect(offers(equal)).toEqual([
      ["site = north", "north"],
      ["Otherwise", null],
    ]);
    expect(offers(blocksOf(tex`\ifnum\n<3 | a | \else | b | \fi`)[0])).toEqual([
      ["n < 3", "2"],
      ["Otherwise", "3"],
    ]);

    const { segments, shown } = conditionalSegments(cases, 1, false);
    expect(segments.map((segment) => [segment.widget, slice(segment)])).toEqual([
      ["head", "\\ifcase\\version\n  The draft says little.\n\\or"],
      [null, "\\else\\fi"],
    ]);
    expect(shown.map((range) => slice(range).trim())).toEqual(["The final text says more."]);
  });

  it("claim the formulas of the syntax tree that they draw, and no others", () => {
    const doc = `${paper}a \\[\nb\n\\]\n$$\nc\n$$ d`;
    const state = EditorState.create({ doc });
    const claimed: number[] = [];
    parseLatex(doc).iterate({
      enter(node) {
        if (isMathBlock(state, node)) claimed.push(state.doc.lineAt(node.from).from);
      },
    });
    expect(claimed).toEqual([named("equation").from, named("\\[").from]);
  });

  it("are shifted by an edit exactly as reading again would give them", () => {
    const { doc } = EditorState.create({ doc: paper });
    let shifted = 0;
    for (let from = 0; from < paper.length; from++) {
      for (const change of [
        { from, to: from, insert: "x " },
        { from, to: from + 1, insert: "" },
      ]) {
        const moved = shiftBlocks(blocks, doc.lineAt(from), change);
        if (!moved) continue;
        shifted++;
        expect(JSON.stringify(moved)).toBe(
          JSON.stringify(readBlocks(applyChanges(paper, [change]))),
        );
      }
    }
    expect(shifted).toBeGreaterThan(300);
  });

  it("are read again after a letter in a drawing, whose picture is its text, or a mark in prose", () => {
    const text = "Words here.\n\\begin{tikzpicture}\n  node {A};\n\\end{tikzpicture}\n";
    const { doc } = EditorState.create({ doc: text });
    const shift = (at: number, insert: string) =>
      shiftBlocks(readBlocks(text), doc.lineAt(at), { from: at, to: at, insert });
    expect(shift(2, "x")).not.toBeNull();
    // Words typed before a line's first letter leave it prose; before its markup they don't.
    expect(shift(0, "New ")?.[0].from).toBe(text.indexOf("\\begin") + 4);
    expect(shift(text.indexOf("\\begin"), "x")).toBeNull();
    expect(shift(text.indexOf("node") + 2, "x")).toBeNull();
    for (const mark of ["&", "_", "^", "#", "~"]) expect(shift(2, mark)).toBeNull();
  });
});

describe("what makes a block", () => {
  it.each([
    [tex`\begin{itemize*} | \item a | \end{itemize*}`, ""],
    [tex`a \begin{quote} | b | \end{quote}`, ""],
    [tex`\begin{quote} | \end{quote}`, ""],
    // Text set apart on the lines of its markers, which no other text shares.
    [tex`\begin{abstract}a\end{abstract} | \begin{quote} | b\end{quote} % c`, "abstract quote"],
    [tex`  \begin{center} c | \end{center} | x \begin{center}d\end{center}`, "center"],
    [tex`\begin{abstract}a\end{abstract} x | \begin{lemma}b\end{lemma}`, "lemma"],
    [
      tex`\begin{theorem}[N]a\end{theorem} | x \begin{proof}b\end{proof} | \begin{proof}c | \end{proof}`,
      "theorem proof",
    ],
    [tex`\begin{quote} | \textbf{half | \begin{center} | \end{quote} % done`, "quote"],
    [tex`\newenvironment{a}{ | \begin{quote} | }{ | \end{quote} | }`, ""],
    [tex`\begin{equation}[x] | a | \end{equation}`, ""],
    [tex`an empty $$ pair |  | $$ | a | $$`, "$$"],
    [
      tex`\begin{tikzpicture}[ |   scale=2] | \draw; | % a | % b | % c | \end{tikzpicture}`,
      "tikzpicture",
    ],
    [tex`\begin{minipage}[t]{3cm} | \newpage | \end{minipage}`, "minipage pagebreak"],
    [tex`\begin{quote} | \newpage | \end{quote}`, "quote"],
    [tex`\resizebox{1cm}{!}{ | \begin{tabular*}{l} | a | \end{tabular*}}`, "tabular*"],
    [
      tex`\begin{verbatim*} | \newpage | \end{verbatim*} | \begin{comment} | a | \end{comment}`,
      "verbatim* comment",
    ],
    [tex`\begin{verbatim} | unclosed | \newpage`, ""],
    [tex`% a | % b |  | % c`, ""],
    [tex`% a | % b | % c | \begin{document}`, "begin-document"],
    [
      tex`\nomenclature{a}{b} |  | \nomenclature[x]{c}{d} | text | \nomenclature{e}{f}`,
      "nomenclature",
    ],
    [tex`text | \label{a} | \pagebreak[12] | \newpage x | \input{a} % b`, "include"],
    [writeMarkedBlock("TITLE", "\\maketitle"), ""],
    [tex`\ifnum\a=1 | b | \or | c | \fi`, ""],
    [tex`\ifcase\a | b \or | c | \fi`, ""],
    [tex`\ifcase\a | \begin{x} | \or | \end{x} | \fi`, ""],
    [tex`\ifcase\a | \ifx\b\c d\else e\fi | \newpage | \fi`, "ifcase pagebreak"],
    [tex`\begin{array} | \ifnum\a>1 | b | \fi | \end{array}`, ""],
  ])("%j gives %j", (text, names) => {
    expect(
      blocksOf(text)
        .map((block) => block.name)
        .join(" "),
    ).toBe(names);
  });

  it.each([
    tex`\begin{abstract}a\end{abstract}`,
    tex`\begin{quote} | b \end{quote} % c`,
    tex`\begin{center}c | \end{center}`,
    tex`\begin{lemma}[N]a\end{lemma}`,
    tex`\begin{theorem}[N]\label{t} | b\end{theorem}`,
    tex`\begin{proof}c | \end{proof}`,
  ])("keeps the parts of %j in order, its text for a body", (text) => {
    const [block] = blocksOf(text);
    const { from, beginTo, headTo, bodyFrom, bodyTo, footFrom, endFrom, to } = block;
    const parts = [from, beginTo, headTo, bodyFrom, bodyTo, footFrom, endFrom, to];
    expect(parts).toEqual([...parts].sort((a, b) => a - b));
    expect(lines(text).slice(bodyFrom, bodyTo)).toMatch(/^\\begin.*[abc]|^[abc]/s);
  });

  it.each([
    [tex`\begin{theorem}[Bound] A claim.\end{theorem}`, { text: "Bound" }, null],
    [
      tex`\begin{theorem}[Bound]\label{t} | A claim.\end{theorem}`,
      { text: "Bound" },
      { text: "t" },
    ],
    [tex`\begin{lemma}\label{l} A [claim].\end{lemma}`, null, { text: "l" }],
    [tex`\begin{lemma} | [claim]\end{lemma}`, null, null],
  ])(
    "reads the name and label of the theorem %j, its text on a marker's line",
    (text, option, label) => {
      expect(blocksOf(text)[0]).toMatchObject({ option, label });
    },
  );

  it.each([
    [
      tex`\begin{align*} | \label{a} | x \notag | \end{align*}`,
      { math: tex`\begin{aligned}x\end{aligned}`, label: { text: "a" } },
    ],
    [tex`\begin{multicols}{3} | a | \end{multicols}`, { option: { text: "3" } }],
    [tex`\includepdf[ | pages={1,3}, % ] | scale=1]{ a.pdf }`, { args: ["a.pdf", "1,3"] }],
    [
      tex`\begin{longtable}{l} | \caption[s]{A}\label{t}\\ | \label{u} | \end{longtable}`,
      { caption: { text: "A" }, label: { text: "t" }, simple: true },
    ],
    [
      tex`\begin{acronym} | \acro{TeX}[T]{Long} | \end{acronym}`,
      { items: [{ term: { text: "TeX" }, key: { text: "Long" } }] },
    ],
    [
      tex`\begin{thebibliography}{9} | \bibitem{a} | A | \bibitem[B]{b} B | \end{thebibliography}`,
      { items: [{ marker: "[1]", content: 39 }, { marker: "[B]" }] },
    ],
    [
      tex`\begin{figure*}[t] | \centering | \includegraphics[w]{a.png} | \caption{A {b}} | \label{f} | \end{figure*}`,
      { simple: true, graphic: { file: { text: "a.png" } }, caption: { text: "A {b}" } },
    ],
    [tex`\begin{figure} | \includegraphics{a.png} | text | \end{figure}`, { simple: false }],
    // A new figure's empty file, which Replace image fills in.
    [
      tex`\begin{figure}[htbp] | \centering | \includegraphics[width=0.8\linewidth]{} | \caption{} | \end{figure}`,
      { simple: true, graphic: { file: { text: "" } }, caption: { text: "" } },
    ],
    [
      tex`\begin{figure}[h] | \centering\includegraphics{a.png} | \caption{A}\label{f} % here | \end{figure}`,
      { simple: true, caption: { text: "A" }, label: { text: "f" } },
    ],
    [
      tex`\begin{figure} | \includegraphics{a.png} | \caption{A} text | \end{figure}`,
      { simple: false },
    ],
  ])("reads %j", (text, expected) => {
    expect(blocksOf(text)[0]).toMatchObject(expected);
  });

  it("marks items by the depth of their kind of list", () => {
    const nested = (name: string) =>
      `\\begin{${name}}\n\\item a\n`.repeat(5) + `\\end{${name}}\n`.repeat(5);
    const markers = (name: string) => readBlocks(nested(name)).map((list) => list.items[0].marker);
    expect(markers("itemize")).toEqual(["•", "–", "∗", "·", "·"]);
    expect(markers("enumerate")).toEqual(["1.", "(a)", "i.", "A.", "1."]);
  });

  it("names blocks", () => {
    expect(["$$", "align*", "comment", "x"].map(blockTitle)).toEqual([
      "Equation",
      "Align",
      "Commented out",
      "x",
    ]);
    expect(["align", "align*", "\\["].map(isNumbered)).toEqual([true, false, false]);
    expect(["figure*", "proof*"].map(blockFamily)).toEqual(["figure", null]);
  });

  it("finds the first definition without parameters", () => {
    const text = lines(
      tex`% \def\mode{0} | \newcommand{\mode}[1]{1} | \def\mode{2} | \def\mode{3}`,
    );
    expect(findDefinitionBody(text, "mode")).toEqual({ body: "2", offset: text.indexOf("2") });
  });
});

describe("figures", () => {
  it("finds panels only when nothing else would be lost", () => {
    const panel = tex`\begin{subfigure}[b]{.4\linewidth}\includegraphics{a}\caption{A}\label{a}\end{subfigure}`;
    const expected = { file: "a", width: tex`.4\linewidth`, caption: "A" };
    expect(figurePanels(`${panel}\\hfill % gap\n${panel}\\caption{Both}`)).toEqual([
      expected,
      expected,
    ]);
    expect(figurePanels(`${panel}\\rule{1pt}{1cm}${panel}`)).toBeNull();
    expect(figurePanels(panel)).toBeNull();
  });

  it("derives the label and the command from the file", () => {
    expect(figureSource("x/Fig 1 (fínal).PNG")).toContain("{fig:fig-1-final}");
    expect(figureSource("图.svg")).toMatch(/includesvg\[.*\]\{图\}[^]*\{fig:figure\}/);
    expect(addFigurePackage(paper, "svg")?.insert).toContain("usepackage{svg}");
  });

  it.each([
    ["a\nb", 0, "a\n\nF\n\nb"],
    ["a\n \nb", 2, "a\n\nF\n\nb"],
    ["", 0, "F"],
    ["p\n\\begin{document}\n\nb", 0, "p\n\\begin{document}\n\nF\n\nb"],
  ])("places a figure in %j", (text, position, expected) => {
    const { change, caption } = placeFigure(text, position, "a.png");
    const changed = applyChanges(text, [change]);
    expect(changed.replace(figureSource("a.png"), "F")).toBe(expected);
    expect(slice(caption, changed)).toBe("Caption");
  });
});
