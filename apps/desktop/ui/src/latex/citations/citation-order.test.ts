import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { describe, expect, it } from "vitest";
import { citationsInOrder, mentionsIn, walkInOrder } from "./citation-order";
import { footnotesPerChapter, noteCounter, noteNumbers } from "./note-numbers";

function inOrder(files: Record<string, string>, root = "main.tex"): string[] {
  return citationsInOrder(root, (path) => (path in files ? mentionsIn(files[path], root) : null));
}

describe("citations in document order", () => {
  it("reads each included file where it stands, at any depth and from the main file's folder", () => {
    const files = {
      "paper/main.tex": String.raw`\cite{a}\input{parts/one}\citep[p.~2]{b,c}\include{two}\nocite{z}`,
      "paper/parts/one.tex": String.raw`\cite{d}\input{parts/deep.tex}\cite{e}`,
      "paper/parts/deep.tex": String.raw`\textcite{f}`,
      "paper/two.tex": String.raw`\subfile{parts/one} % \cite{commented}`,
    };
    expect(inOrder(files, "paper/main.tex")).toEqual([
      "a",
      "d",
      "f",
      "e",
      "b",
      "c",
      "d",
      "f",
      "e",
      "z",
    ]);
  });

  it("passes over missing files, targets made of macros and a file that includes itself", () => {
    const files = {
      "main.tex": String.raw`\input{gone}\input{\chapters/x}\input{loop}\cite{last}`,
      "loop.tex": String.raw`\cite{l}\input{loop}\input{main}`,
    };
    expect(inOrder(files)).toEqual(["l", "last"]);
  });
});

/** The numbers of the footnotes of each file, at its first reading, counted through the document. */
function footnotes(files: Record<string, string>): Record<string, number[]> {
  const root = "main.tex";
  const counter = noteCounter(footnotesPerChapter(files[root]));
  const mentions = (path: string) => (path in files ? mentionsIn(files[path], root) : null);
  walkInOrder(root, mentions, counter);
  const counting = counter.counting();
  return Object.fromEntries(
    Object.entries(files).map(([path, text]) => {
      const numberAt = noteNumbers(text, { path, root, counting });
      const notes = mentionsIn(text, root).filter((mention) => mention.note);
      return [path, notes.map(({ from }) => numberAt(from))];
    }),
  );
}

describe("footnote numbers through the document", () => {
  const article = String.raw`\documentclass{article}\begin{document}`;
  const book = String.raw`\documentclass{book}\begin{document}`;
  type Case = { name: string; files: Record<string, string>; numbers: Record<string, number[]> };
  it.each<Case>([
    {
      name: "an article reads each input where it stands",
      files: {
        "main.tex": `${article}A\\footnote{1}B\\footcite{k}\\input{a}\\input{b}C\\autocite{k}`,
        "a.tex": String.raw`In a\footnote{3}`,
        "b.tex": String.raw`In b\autocite[p.~2]{k} and\footnote{5}`,
      },
      numbers: { "main.tex": [1, 2, 6], "a.tex": [3], "b.tex": [4, 5] },
    },
    {
      name: "an include on its own page and a nested input keep the count",
      files: {
        "main.tex": `${article}\\footnote{1}\\include{parts/one}\\footnote{5}`,
        "parts/one.tex": String.raw`\footnote{2}\input{deep}\footnote{4} % \footnote{no}`,
        "deep.tex": String.raw`\textcite{k}`,
      },
      numbers: { "main.tex": [1, 5], "parts/one.tex": [2, 4], "deep.tex": [3] },
    },
    {
      name: "a book starts again at each numbered chapter, also one in an included file",
      files: {
        "main.tex": `${book}\\chapter{One}\\footnote{1}\\footnote{2}\\input{a}\\chapter*{No}\\footnote{4}\\input{b}\\footnote{2}`,
        "a.tex": String.raw`\footnote{3}`,
        "b.tex": String.raw`\footnote{5}\chapter{Two}\footnote{1}`,
      },
      numbers: { "main.tex": [1, 2, 4, 2], "a.tex": [3], "b.tex": [5, 1] },
    },
    {
      name: "a book told to number footnotes straight through",
      files: {
        "main.tex": String.raw`\documentclass{report}\counterwithout{footnote}{chapter}\begin{document}\chapter{A}\footnote{1}\input{a}`,
        "a.tex": String.raw`\chapter{B}\footnote{2}`,
      },
      numbers: { "main.tex": [1], "a.tex": [2] },
    },
    {
      name: "citations printed in the line and numbers given by hand take no number",
      files: {
        "main.tex": `${article}\\cite{k}\\parencite{k}\\citep{k}\\footcitetext{k}\\footnote[9]{x}\\footnotemark\\input{a}`,
        "a.tex": String.raw`\footnote{2}`,
      },
      numbers: { "main.tex": [1], "a.tex": [2] },
    },
  ])("$name", ({ files, numbers }) => {
    expect(footnotes(files)).toEqual(numbers);
  });

  it("counts a file read alone from 1, and a file outside the document from 1", () => {
    const counting = { perChapter: false, before: {}, steps: {} };
    const numberAt = noteNumbers(String.raw`\footnote{a}\footnote{b}`, {
      path: "loose.tex",
      root: "main.tex",
      counting,
    });
    expect([0, 1, 30].map(numberAt)).toEqual([1, 2, 3]);
  });
});

it(
  "counts the footnotes that TeX counts in a notes style, command by command",
  async () => {
    const uses = String.raw`\footnote{a} \footnote[9]{b} \footnotemark \footnotetext{c}
      \cite{k} \parencite{k} \citep{k} \footcitetext{k} \autocite{k} \Autocite[p.~2]{k}
      \footcite{k} \footcites{k}{k} \textcite{k} \citet{k} \smartcite{k} \autocites{k}{k}`.split(
      /\s+/,
    );
    const marked = uses.map((use) => String.raw`${use}\typeout{after:\arabic{footnote}}`).join(" ");
    const text = [
      String.raw`\documentclass{article}`,
      String.raw`\usepackage[notes,backend=biber,natbib=true]{biblatex-chicago}`,
      String.raw`\addbibresource{refs.bib}`,
      String.raw`\begin{document}`,
      marked,
      String.raw`\end{document}`,
    ].join("\n");
    const refs = "@book{k, author={Vedir, Ada}, title={Tides}, publisher={Sea}, year={2020}}\n";
    const build = await compileTex({ "main.tex": text, "refs.bib": refs }, { resolve: true });
    expect(build.errors).toEqual([]);
    const printed = [...build.log.matchAll(/^after:(\d+)$/gm)].map((match) => Number(match[1]));
    const numberAt = noteNumbers(text);
    const counted = [...text.matchAll(/\\typeout/g)].map(({ index }) => numberAt(index) - 1);
    expect(counted).toEqual(printed);
    expect(printed).toHaveLength(uses.length);
  },
  TEX_TIMEOUT,
);
