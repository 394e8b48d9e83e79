import { compileTex } from "@test/tex";
import { expect, it } from "vitest";
import { mergeDefinitions, readDefinitions } from "../readers/definitions";
import { plainText } from "../scan/plain-text";
import { findCommand, findCommands } from "../scan/scanner";
import { computeDocument, computeFile } from "./model";
import type { ListEntry } from "./types";

const tex = String.raw;
const lines = (entries: ListEntry[]) =>
  entries.map(({ number, title }) => `${number} ${title}`.trim());
const modelOf = (files: Record<string, string>, root = "main.tex") =>
  computeDocument({ root, read: (path) => files[path] });

function listedByTex(list: string): string[] {
  // TeX also writes the entries that are too deep to be printed.
  const printed = findCommands(list, "contentsline", "mm").filter(
    ({ args }) => args[0].text !== "subsubsection",
  );
  return printed.map(({ args: [, { text }] }) => {
    const number = findCommand(text, "numberline", "m");
    return plainText(number ? `${number.args[0].text} ${text.slice(number.to)}` : text);
  });
}

const REPORT = {
  "main.tex": tex`\documentclass{book}\usepackage{listings,ifthen,etoolbox,caption}
    \newcommand{\edition}{2}\newcommand{\topic}[2][On]{\chapter{#1 #2}}\newtoggle{x}\newif\ifdraft
    \newcommand{\plot}[1]{\begin{figure}[h]x\caption{#1}\end{figure}}
    \begin{document}\frontmatter\tableofcontents\listoffigures\listoftables\lstlistoflistings
    \chapter{Preface}\mainmatter
    \include{ch/one}
    \ifnum\edition=1 \iftoggle{x}{}{} \include{ch/old}\else\include{ch/new}\fi
    \ifthenelse{\not\equal{\edition}{2}}{\input{ch/extra}}{\section{Chosen}}
    \ifcase\edition \section{Zero}\or\section{One}\or\section{Two}\else\section{Other}\fi
    \appendix\topic{Data \edition}\section{Raw}\plot{Last}
    \chapter*{Thanks}\addcontentsline{toc}{chapter}{Thanks}
    \end{document}`,
  "ch/one.tex": tex`\chapter[Short]{Long}\section{A \emph{b}\label{b}} % \section{No}
    \subsection{C}\subsubsection{Too deep}\section*{Starred}\verb|\section{No}|
    \plot{First}\begin{table}[h]\caption[Brief]{Full}\caption*{No}\end{table}
\begin{lstlisting}[caption={[Code]A listing}]
\section{No} %
\end{lstlisting}
    \setcounter{section}{4}\section{Fifth}`,
  "ch/old.tex": tex`\chapter{Old}`,
  "ch/new.tex": tex`\topic[About]{new}\begin{center}\captionof{figure}{Loose}\end{center}`,
};

it("gives, before any build, the numbers that TeX writes", async () => {
  const model = modelOf(REPORT);
  const { outputs, errors } = await compileTex(REPORT, { resolve: true });
  expect(errors).toEqual([]);
  expect(lines(model.contents)).toEqual(listedByTex(outputs["main.toc"]));
  expect(lines(model.figures)).toEqual(listedByTex(outputs["main.lof"]));
  expect(lines(model.tables)).toEqual(listedByTex(outputs["main.lot"]));
  expect(lines(model.listings)).toEqual(listedByTex(outputs["main.lol"]));
});

const ARTICLE = {
  "main.tex": tex`\documentclass{article}\usepackage{tocbibind,listings}\newcommand{\known}{}
    \setcounter{secnumdepth}{1}\setcounter{tocdepth}{2}\counterwithin{figure}{section}
    \begin{document}\tableofcontents\listoffigures\lstlistoflistings
    \section{One}\subsection{Unnumbered}\subsubsection{Unlisted}
    \begin{figure}\caption{Within}\end{figure}
    \iffalse\section{Never}\fi \ifdefined\known\section{Known}\else\section{Unknown}\fi
    \ifdefined\unknown\section{Absent}\fi \counterwithout{figure}{section}
    \section{Two}\addcontentsline{toc}{subsection}{\protect\numberline{2.A}Added}
    \begin{figure}\caption{Without}\end{figure}\clearpage
    \addcontentsline{lof}{figure}{\protect\numberline{X}Extra}
    \InputIfFileExists{extra}{}{}\lstinputlisting[caption=Code]{code.py}
    \begin{thebibliography}{9}\bibitem{a} A.\end{thebibliography}
    \end{document}`,
  "extra.tex": tex`\section{Extra}`,
  "code.py": "print(1)\n",
};

it("follows the depths, counters, conditions and lists of an article as TeX does", async () => {
  const model = modelOf(ARTICLE);
  const { outputs, errors } = await compileTex(ARTICLE, { resolve: true });
  expect(errors).toEqual([]);
  expect(lines(model.contents)).toEqual(listedByTex(outputs["main.toc"]));
  expect(lines(model.figures)).toEqual(listedByTex(outputs["main.lof"]));
  expect(lines(model.listings)).toEqual(listedByTex(outputs["main.lol"]));
});

it("says which line holds what, and which macro switches a file off", () => {
  const { marks, inactive, pageFiles } = modelOf(REPORT);
  expect(
    marks.get("ch/one.tex")?.map(({ line, kind, number }) => `${line} ${kind} ${number}`.trim()),
  ).toEqual([
    "1 heading 1",
    "1 heading 1.1",
    "2 heading 1.1.1",
    "2 heading",
    "2 heading",
    "3 figure 1.1",
    "3 table 1.1",
    "4 listing 1.1",
    "7 heading 1.5",
  ]);
  expect(Object.fromEntries(inactive)).toEqual({
    "ch/old.tex": { name: "edition", value: "2", file: "main.tex", line: 7 },
    "ch/extra.tex": { name: "edition", value: "2", file: "main.tex", line: 8 },
  });
  expect([...pageFiles]).toEqual(["ch/one.tex", "ch/old.tex", "ch/new.tex"]);
});

it("names the lists in the language of the document, and sorts its symbols", () => {
  const model = computeFile(
    "a.tex",
    tex`\documentclass{article}\usepackage[english,ngerman]{babel}
    \usepackage[notlof]{tocbibind}\usepackage[intoc]{nomencl}\numberwithin{figure}{section}
    \begin{document}\tableofcontents\listoffigures\printnomenclature\section{S}\captionof{figure}{F}
    \nomenclature{$Z$}{z}\nomenclature{$\beta$}{b}\nomenclature[a]{$x$}{x}
    \printbibliography[heading=bibnumbered]\appendix\section{T}`,
  );
  expect(lines(model.contents)).toEqual([
    "Inhaltsverzeichnis",
    "Symbolverzeichnis",
    "1 S",
    "2 Literatur",
    "A T",
  ]);
  expect(model.matterTitles.listoffigures).toBe("Abbildungsverzeichnis");
  expect(lines(model.figures)).toEqual(["1.1 F"]);
  expect(model.symbols.map(({ description }) => description)).toEqual(["x", "b", "z"]);
});

it("resolves includes against the main file, and imports against their own", () => {
  const files = {
    "d/main.tex": tex`\import{a/}{x}\input{../top}`,
    "d/a/x.tex": tex`\subimport{b}{y.tex}`,
    "d/a/b/y.tex": tex`\section{Y}`,
    "top.tex": tex`\section{Top}\input{main}`,
  };
  expect(lines(modelOf(files, "d/main.tex").contents)).toEqual(["1 Y", "2 Top"]);
});

it.each([
  tex`\def\a{${tex`\a`.repeat(50)}}${tex`\section{\a}`.repeat(500)}`,
  tex`\def\a#1{\section{x}\a{#1#1#1#1#1#1#1#1}\a{#1#1}\a{#1}\a{#1}\a{#1}}\a{text}`,
  tex`\counterwithin{section}{subsection}\setcounter{part}{99999999999}\part{P}\section{S}`,
  tex`\ifthenelse{}{`.repeat(5000) + "}{}".repeat(5000),
])("ends on hostile input %#", (text) => {
  expect(JSON.stringify(computeFile("a.tex", text).contents).length).toBeLessThan(10_000_000);
});

it("titles headings with what a macro prints, without its spacing and font commands", () => {
  const text = tex`\newcommand\sbc{\textsc{Teub}\kern-.15em\hbox to 2pt{ner}\hspace{1pt}\TeX}
\section{About \sbc}\section{\sbc\ in use}`;
  expect(lines(computeFile("a.tex", text).contents)).toEqual([
    "1 About TeubnerTeX",
    "2 TeubnerTeX in use",
  ]);
});

it("reads macros that call themselves once per use, where TeX would never end", () => {
  const text = tex`\def\y{\section{Y}{\y\y}\y}\def\x{\section{X}\z}\def\z{\section{Z}\x}\y\x`;
  expect(lines(computeFile("a.tex", text).contents)).toEqual(["1 Y", "2 X", "3 Z"]);
});

it("numbers displayed formulas as TeX does, labelled or not", async () => {
  // Each formula's first counted row carries a label, so that TeX says what it printed there.
  const files = {
    "main.tex": tex`\documentclass{report}\usepackage{amsmath}
\begin{document}
\begin{equation}\label{e1} a \end{equation}
\chapter{One}
\begin{equation} b \nonumber \end{equation}
\begin{align} c &= d \label{e2} \\ e &= f \tag{T} \\ g &= h \notag \\ i &= j \\ \end{align}
\begin{gather*} k \end{gather*}
\input{more}
\begin{multline} l \\ m \label{e3} \end{multline}
\end{document}`,
    "more.tex": tex`\begin{gather} n \label{e4} \\ o \end{gather}
\begin{equation} p \tag{Q} \end{equation}`,
  };
  const { outputs, errors } = await compileTex(files, { resolve: true });
  expect(errors).toEqual([]);
  const aux = outputs["main.aux"].matchAll(/\\newlabel\{(e\d)\}\{\{([^{}]*)\}/g);
  const printed = new Map([...aux].map(([, label, number]) => [label, number]));
  const { marks } = modelOf(files);
  const numbers = [...(marks.get("main.tex") ?? []), ...(marks.get("more.tex") ?? [])]
    .filter(({ kind }) => kind === "equation")
    .map(({ number }) => number);
  expect(numbers).toEqual(["e1", "e2", "e3", "e4"].map((label) => printed.get(label)));
  expect(marks.get("more.tex")?.map(({ line, kind }) => `${line} ${kind}`)).toEqual(["1 equation"]);
});

it("numbers theorems as TeX does, with shared counters, resets and unnumbered ones", async () => {
  // Each theorem carries a label, so that TeX says what it printed there.
  const files = {
    "main.tex": tex`\documentclass{article}\usepackage{amsthm}
\newtheorem{theorem}{Theorem}
\newtheorem{lemma}[theorem]{Lemma}
\newtheorem{corollary}{Corollary}[section]
\newtheorem*{remark}{Remark}
\begin{document}
\begin{theorem}\label{t1} a \end{theorem}
\section{One}
\begin{lemma}[Orvu's rule]\label{t2} b \end{lemma}
\begin{corollary}\label{t3} c \end{corollary}
\begin{remark} d \end{remark}
\input{more}
\end{document}`,
    "more.tex": tex`\section{Two}
\begin{corollary}\label{t4} e \end{corollary}
\begin{theorem}\label{t5} f \end{theorem}`,
  };
  const { outputs, errors } = await compileTex(files, { resolve: true });
  expect(errors).toEqual([]);
  const aux = outputs["main.aux"].matchAll(/\\newlabel\{(t\d)\}\{\{([^{}]*)\}/g);
  const printed = [...aux].map(([, , number]) => number);
  expect(printed).toHaveLength(5);
  const { marks } = modelOf(files);
  const theorems = [...(marks.get("main.tex") ?? []), ...(marks.get("more.tex") ?? [])].filter(
    ({ kind }) => kind === "theorem",
  );
  expect(theorems.filter(({ number }) => number).map(({ number }) => number)).toEqual(printed);
  expect(theorems.map(({ title, number }) => `${title} ${number}`.trim())).toEqual([
    "Theorem 1",
    "Lemma 2",
    "Corollary 1.1",
    "Remark",
    "Corollary 2.1",
    "Theorem 3",
  ]);
});

it("reads a name that a \\let gives a command as that command, outside a group, as TeX does", async () => {
  const main = tex`\documentclass{article}
\let\Sec\section \let\Sub=\subsection \def\x{X}\let\x\relax
\newcommand\tide{Tide}\let\flow\tide \let\old\section \renewcommand\old[1]{}
\begin{document}\tableofcontents
\Sec{On\x{} shelves}
{\let\Sub\relax}\Sub{\flow{}s}
\begingroup\let\Sec\relax\endgroup\Sec{Last}
\old{Gone}
\end{document}`;
  const files = { "main.tex": main };
  const { outputs, errors } = await compileTex(files, { resolve: true });
  expect(errors).toEqual([]);
  const expected = listedByTex(outputs["main.toc"]);
  expect(expected).toEqual(["1 On shelves", "1.1 Tides", "2 Last"]);
  expect(lines(modelOf(files).contents)).toEqual(expected);
});

it("titles headings with macros whose arguments stand without braces, as TeX does", async () => {
  const main = tex`\documentclass{article}
\def\p#1#2{(#1/#2)}\def\x{X}\def\g#1 {[#1]}
\begin{document}\tableofcontents
\section{\p ab}\section{\p a b}\section{\p{a}b}\section{\p\x y}\section{\g word rest}
\end{document}`;
  const files = { "main.tex": main };
  const { outputs, errors } = await compileTex(files, { resolve: true });
  expect(errors).toEqual([]);
  const expected = listedByTex(outputs["main.toc"]);
  expect(lines(modelOf(files).contents)).toEqual(expected);
  // Read with the project's definitions too, as the editor reads it.
  const definitions = mergeDefinitions([readDefinitions({ path: "main.tex", text: main })]);
  const withProject = computeDocument({ root: "main.tex", read: () => main, definitions });
  expect(lines(withProject.contents)).toEqual(expected);
});

it("titles headings without the blanks that end a control word, as TeX prints them", async () => {
  const titles = [
    tex`\tide s`,
    tex`\tide{} s`,
    tex`\tide\ s`,
    "\\tide\n  s",
    tex`On \tide `,
    tex`\neap{x} s`,
    tex`\sea s`,
  ];
  const main = tex`\documentclass{article}\pagestyle{empty}
\newcommand\tide{Tide}\newcommand\neap[1]{Neap #1}\newcommand\sea{\ss}
\begin{document}
${titles.map((title) => `\\section{${title}}`).join("\n")}
\end{document}`;
  const files = { "main.tex": main };
  const { text, errors } = await compileTex(files);
  expect(errors).toEqual([]);
  expect(text).toContain("1 Tides 2 Tide s");
  expect(lines(modelOf(files).contents).join(" ")).toBe(text);
  const definitions = mergeDefinitions([readDefinitions({ path: "main.tex", text: main })]);
  const withProject = computeDocument({ root: "main.tex", read: () => main, definitions });
  expect(lines(withProject.contents).join(" ")).toBe(text);
});
