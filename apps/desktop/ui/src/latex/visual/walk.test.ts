import { describe, expect, it, vi } from "vitest";
import { mergeDefinitions, mergeMeanings, readDefinitions } from "../readers/definitions";
import { applyChanges, type Change } from "../scan/changes";
import { acronymText } from "./acronyms";
import type { RenderNode, VisualItem } from "./items";
import { renderFragment, walkText, type WalkOptions } from "./walk";

const tex = String.raw;

function walk(text: string, options: WalkOptions = {}): VisualItem[] {
  return walkText(text, {
    definitions: mergeDefinitions([readDefinitions({ path: "", text })]),
    ...options,
  });
}

function nodeText(node: RenderNode): string {
  if (node.kind === "acronym" && node.local) return acronymText(node.local, node.use, node.first);
  if ("children" in node) return node.children.map(nodeText).join("");
  return node.kind === "text" ? node.text : `<${node.kind}>`;
}

function drawing(item: VisualItem): Change[] {
  const { from, to } = item;
  if (item.kind === "style") return [];
  if (item.kind === "wrap")
    return [
      { from, to: item.contentFrom },
      { from: item.contentTo, to },
    ];
  if (item.kind === "render") return [{ from, to, insert: item.nodes.map(nodeText).join("") }];
  if (item.kind === "layout")
    return [
      {
        from,
        to,
        insert: item.effect === "hide" ? "" : `<${item.label ?? `${item.effect} ${item.size}`}>`,
      },
    ];
  return [{ from, to, insert: "text" in item ? item.text : `<${item.kind}>` }];
}

/** The text as the visual mode would show it, with narrow spaces as `_`. */
function shown(text: string): string {
  return applyChanges(text, walk(text).flatMap(drawing)).replaceAll("\u202f", "_");
}

describe("what is shown", () => {
  it.each([
    ["A -- B --- C ``x'' \\texttt{--}{\\tt a'}", "A – B — C “x” --a'"],
    [
      "one\ntwo\\\\\nthree\n\\section{S}\nfour %\nfive\n\nsix",
      "one two\nthree\nS\nfour \nfive\n\nsix",
    ],
    [tex`\"a\c{c} \ss e \LaTeX{} 5\,\% \verb|a--b|`, "äç ße LaTeX 5\u2009% a--b"],
    [
      tex`\usepackage[ngerman]{babel}\begin{document}"a"s\enquote{a \enquote{b}}\end{document}`,
      tex`\usepackage[ngerman]{babel}\begin{document}äß„a ‚b‘“\end{document}`,
    ],
    [tex`\newcommand{\mode}{1}\ifcase\mode A\or B\ifx\fi\else C\fi.`, "B."],
    // A macro defined again holds from where it stands, not before: TeX reads in order.
    [
      tex`\newcommand{\proj}[1]{Project #1}\def\V{a}
\proj{X} \V. \renewcommand{\proj}[1]{Plan #1}\def\V{b}\proj{Y} \V. {\def\V{c}\V} \V.`,
      "\nProject X a. Plan Y b. c b.",
    ],
    // A document's own macros print what TeX prints: `\char` codes, `\string`, unbraced arguments.
    [
      tex`See:
\def\comando#1{\expandafter\texttt\expandafter{\string#1}}
\def\ARG#1{\texttt{\char123}#1\texttt{\char125}}
\newcommand*\pack[1]{\textsf{\slshape#1}}
\def\V{\rule{0pt}{2.5ex}}
\comando\G\ARG{x} \pack{teubner}\V. \pack b \comando'\ a`,
      tex`See:
comando\expandafter\texttt\expandafter{\string#1}
ARG\texttt{\char123}#1\texttt{\char125}
pack\textsf{\slshape#1}
V
\G{x} teubner. b ' a`,
    ],
    // What a float deferred to the next page and a caption print, with the document's macros.
    [
      tex`\def\thrule{\hrule}\newcommand*\pack[1]{\textsf{#1}}\begin{document}\afterpage{\clearpage
\begin{table}\thrule\small
\caption{Options for the \pack{teubner} package}
\end{table}}\end{document}`,
      tex`\def\thrule{\hrule}\newcommand*\pack[1]{\textsf{#1}}\begin{document}<Page break>

Options for the teubner package
\end{document}`,
    ],
    [
      tex`\resizebox*{\textwidth}{!}{wide} \scalebox{2}{big} \rotatebox[origin=c]{180}{E}`,
      "wide big E",
    ],
    // An argument that runs to a blank, which a use in braces gives without them; where the
    // parameter text is more than that, the macro's uses stay as they are written.
    [
      tex`\def\g#1 {\emph{#1}}\def\q#1.{x}\begin{document}\g sv \g{a b} c \q y.\end{document}`,
      tex`\def\g#1 {\emph{#1}}\def\q#1.{x}\begin{document}sva bc <command> y.\end{document}`,
    ],
    // A definition in a group holds there; outside it the one before holds again.
    [
      tex`\def\x{out}\begin{document}A {\def\x{in}\x} \x\mbox{\def\x{box}\x}\x
\begin{quote}\def\x{quoted}\x\end{quote}\x{\gdef\y{all}}\y\end{document}`,
      tex`\def\x{out}\begin{document}A in outboxout
quotedoutall\end{document}`,
    ],
    // A `\let` of a macro of the document means that macro, in its group or from the preamble on.
    [
      tex`\def\cs#1{\texttt{#1}}\let\marg\cs\let\x\relax\begin{document}\marg{a} {\let\y\cs\y{b}}\end{document}`,
      tex`\def\cs#1{\texttt{#1}}\let\marg\cs\let\x\relax\begin{document}a b\end{document}`,
    ],
    [tex`\texttt{\string\metricsfont} \string~ \string`, "\\metricsfont ~ <command>"],
    // A macro that only draws rules or spaces prints no word, and neither does a length set.
    [
      tex`\def\thrule{\par\hrule\medskip}\def\R{\rule[-1ex]{0pt}{3ex}}\def\vr{\vrule width 1pt\relax}
\begin{document}a\thrule b\R{} c\vr d\end{document}`,
      tex`\def\thrule{\par\hrule\medskip}\def\R{\rule[-1ex]{0pt}{3ex}}\def\vr{\vrule width 1pt\relax}
\begin{document}ab cd\end{document}`,
    ],
    // A register set where it stands prints nothing; a number without `=` is text.
    [
      tex`\tabcolsep=4pt a\tabcolsep4pt b \parskip = 0pt plus 1fil c\tolerance=1000 d\x = \y e\ap 1 or`,
      "ab cde<command> 1 or",
    ],
    // Every definition of a line of a definitions file is a row.
    ["\\def\\a{x}\\def\\b{y}\n\\def\\c{z}\n\\def\\d{w}", "axby\ncz\ndw"],
    [tex`\ifcase\mode A\or B\else C\fi.`, "A<or>B<else>C."],
    [tex`\ifcase 5 A\or B\else \emph{C}\fi.`, "C."],
    [tex`\def\lang{en}\ifthenelse{\equal{\lang}{en}}{Hi}{\emph{Hallo}} you`, "Hi you"],
    [tex`\ifthenelse{2<1}{a}{b--} \ifthenelse{\boolean{x}}{a}{b--}`, "b– a<else>b–"],
    [
      tex`a\\[12pt] b\vspace*{1cm} \hspace{9cm}\hspace{0pt}\vskip=6pt plus 1fil \newpage\setlength\parskip{0pt} c`,
      "a<break 0.5>b<space 1.19><hspace 4><space 0.3><Page break>c",
    ],
    [
      tex`\begin{minipage}[t]{3cm} a\textcolor{red}{b--}\texorpdfstring{c}{d--}\end{minipage}`,
      "ab–c",
    ],
    [
      tex`\url{https://www.a.org/x%20y/} \href{http://b}{\emph{B}} \foo*[a]{b} $x$`,
      "a.org/x%20y B <command> <math>",
    ],
    [
      tex`\acro{tla}[TLA]{three-letter acronym}: \acs{tla}, \Acp{tla}, \ac{tla}`,
      "TLA three-letter acronym: TLA, Three-letter acronyms (TLAs), TLA",
    ],
    [
      tex`\def\a{\y{} -- x}\def\y{y}\newcommand{\z}[2][o]{\textbf{#1#2}}\a{} \z{p} \z[q]{r}`,
      "y – x op qr",
    ],
    ["\\def\\a{x--}\n\\def\\b{}\n\\def\\c#1{#1--}", "ax–\nbempty\nc#1--"],
    [tex`\SI{1.5e-3}{\milli\metre\per\second}`, "1.5_×_10⁻³_mm/s"],
    [tex`\num{1234567.891011} \num{12345.6789} \num{-e3}`, "1_234_567.891_011 12_345.6789 −10³"],
    [
      tex`\qty{3+-1}{kg.m^2} \si{\per\square\metre} \unit{\joule\per\mole\kelvin} \ang{1;;3}`,
      "(3_±_1)_kg_m² m⁻² J/(mol_K) 1°3″",
    ],
    [
      tex`\sisetup{locale=DE}\SIrange{1.5}{2}{\celsius} \numlist{1;2;3}`,
      "<command>1,5–2_°C 1, 2 and 3",
    ],
    // Arguments without braces, each a token, blanks skipped before it, as TeX takes them. Where a
    // paragraph ends or math starts in their place, the use shows as written.
    [
      tex`\def\p#1#2{(#1/#2)}\def\x{X}\begin{document}\p ab \p a b \p{a}b \p\x y \p a$x$ \p a

b\end{document}`,
      tex`\def\p#1#2{(#1/#2)}\def\x{X}\begin{document}(a/b) (a/b) (a/b) (X/y) <command> a<math> <command> a

b\end{document}`,
    ],
    // A `\let` to a command the walk knows draws the new name as that command, in its group.
    [tex`\let\foo\relax a\foo b`, "ab"],
    [tex`\let\bar=\textbf \bar{c} {\let\i\itshape \i x} \i`, "c x ı"],
    [tex`\let\a\textit\let\b\a \b{d}\def\b{e}\b`, "de"],
    // What a macro's body prints, the `\let` names made before its use hold for too.
    [tex`\def\x{\i y}{\let\i\itshape \x} \x`, "y ıy"],
    // What TeX's own commands print: a character by its code, a box's text, nothing for a box
    // or a switch that holds none, and the unbroken text of a discretionary.
    [
      tex`\char92 x\char'173\char"7D \llap{a}\rlap{b}\smash{c} \null\obeylines de\discretionary{-}{}{.}f`,
      "\\x{}abc de.f",
    ],
  ])("%s", (text, expected) => expect(shown(text)).toBe(expected));
});

describe("a character by its code in a document", () => {
  /** What is drawn between the marks « and » of a document's body, under `preamble`. */
  function drawnIn(preamble: string, body: string): string {
    const text = `\\documentclass{article}${preamble}\\begin{document}\n«${body}»\n\\end{document}`;
    return /«(.*)»/s.exec(shown(text))?.[1] ?? "";
  }
  const codes =
    tex`\char34\char60\char62\char92\char95\char123\char124\char125\char126` + "\\char`\\\\";
  const ot1Text = "\u201d\u00a1\u00bf\u201c\u02d9\u2013\u2014\u02dd\u02dc\u201c";
  const ascii = '"<>\\_{|}~\\';
  const t1 = "\\usepackage[T1]{fontenc}";

  // What pdflatex prints for the same codes in each encoding and type.
  it.each([
    ["OT1 roman", "", codes, ot1Text],
    ["OT1 sans", "", `\\textsf{${codes}}`, ot1Text],
    ["OT1 named last", "\\usepackage[T1,OT1]{fontenc}", codes, ot1Text],
    ["OT1 typewriter", "", `\\texttt{${codes}}`, ascii],
    ["OT1 typewriter declared", "", `{\\bfseries\\ttfamily ${codes}}`, ascii],
    ["OT1 typewriter to the paragraph's end", "", `\\ttfamily ${codes}`, ascii],
    ["T1 roman", t1, codes, ascii],
    ["T1 typewriter", t1, `\\texttt{${codes}}`, ascii],
  ])("%s", (_, preamble, body, expected) => expect(drawnIn(preamble, body)).toBe(expected));
});

describe("a name that a \\let gives a command the walk knows", () => {
  /** The body of `main` as the rich modes draw it, with the project read as the editor reads it. */
  function drawn(main: string, macros = ""): string {
    const text = `\\documentclass{article}\n${main.replace("BODY", "\\begin{document}")}\n\\end{document}`;
    const files = [
      { path: "macros.tex", text: macros },
      { path: "main.tex", text },
    ];
    const project = mergeMeanings(files.map(readDefinitions));
    const items = walkText(text, { ...project, path: "main.tex" });
    const styled = items.flatMap((item): Change[] =>
      item.kind === "wrap"
        ? [
            { from: item.from, to: item.contentFrom, insert: `<${item.level ?? item.style}>` },
            { from: item.contentTo, to: item.to, insert: "</>" },
          ]
        : drawing(item),
    );
    const shown = applyChanges(text, styled);
    return shown
      .slice(shown.indexOf("\\begin{document}") + 16, shown.lastIndexOf("\n\\end{"))
      .trim();
  }

  it.each([
    ["in the preamble", tex`\let\strong\textbf BODY \strong{height}`, "", "<bold>height</>"],
    ["with an equals sign", tex`\let\strong=\emph BODY \strong{neap}`, "", "<italic>neap</>"],
    [
      "in a file read before",
      tex`BODY \strong{height}`,
      tex`\let\strong\textbf`,
      "<bold>height</>",
    ],
    ["through another", tex`\let\a\textit \let\b\a BODY \b{d}`, "", "<italic>d</>"],
    ["of a heading", tex`\let\Sec\section BODY \Sec{Tides}`, "", "<2>Tides</>"],
    ["of nothing to print", tex`\let\hide\relax BODY a\hide b`, "", "ab"],
    ["in the body", tex`BODY \let\strong\textbf \strong{height}`, "", "<bold>height</>"],
    [
      "of a macro",
      tex`\newcommand\tide[1]{#1 tide}\let\flow\tide BODY \flow{neap}`,
      "",
      "neap tide",
    ],
    [
      "redefined after",
      tex`\let\strong\textbf \renewcommand\strong[1]{#1!} BODY \strong{x}`,
      "",
      "x!",
    ],
    [
      "in a preamble group",
      tex`\let\strong\emph \begingroup\let\strong\textbf\endgroup BODY \strong{x}`,
      "",
      "<italic>x</>",
    ],
    [
      "in a body group",
      tex`BODY A {\let\strong\textbf \strong{x}} \strong{y}`,
      "",
      "A <plain><bold>x</></> <command>",
    ],
  ])("%s", (_where, main, macros, expected) => expect(drawn(main, macros)).toBe(expected));
});

it("prints today's date from TeX's registers, and the month's case of an \\ifcase on it", () => {
  vi.useFakeTimers({ now: new Date(2026, 2, 5), toFake: ["Date"] });
  try {
    const months = ["Jan", "Feb", "Mar", "Apr"].map((month) => tex`\or ${month}`).join("");
    const text = tex`On \the\day\ \ifcase\month${months}\else Later\fi\ \number\year.`;
    expect(shown(text)).toBe("On 5 Mar 2026.");
    // A document's own \day is its macro, not the date.
    expect(shown(tex`\def\day{D}\the\day`)).toBe("<command>D");
  } finally {
    vi.useRealTimers();
  }
});

it("reads formulas, footnotes and citations, also through macros", () => {
  const items =
    walk(tex`\newcommand{\see}[2][]{\parencite[cf.][#1]{#2}}\see[3]{a, b}\footnote{x}\footnote{y}
    \begin{align}x\SI{5}{\percent}\label{e}\nonumber\end{align}`);
  expect(items.filter(({ kind }) => kind !== "layout")).toMatchObject([
    { kind: "cite", keys: ["a", "b"], format: "parencite", prenote: "cf.", notes: { length: 1 } },
    { kind: "footnote", number: 1 },
    { kind: "footnote", number: 2 },
    { kind: "math", label: "e", latex: "\\begin{aligned}x\\text{5\u202f\\%}\\end{aligned}" },
  ]);
});

it.each([
  [
    "a number given by hand, which leaves the count as it is",
    tex`\footnote{a}\footnote[7]{b}\footnote{c}`,
    [1, 7, 2],
  ],
  [
    "a note's text placed by number",
    tex`\footnote{a}\footnotemark\footnotetext[5]{b}\footnote{c}`,
    [1, 5, 3],
  ],
  ["a note's text placed after its mark", tex`\footnotemark\footnotetext{b}\footnote{c}`, [1, 2]],
])("numbers footnotes as TeX prints them: %s", (_, text, numbers) => {
  const notes = walk(text).flatMap((item) => (item.kind === "footnote" ? [item.number] : []));
  expect(notes).toEqual(numbers);
});

it.each([
  [undefined, [1, 2, 2]],
  [0, [1, 2, 2]],
  [2, [3, 4, 4]],
])(
  "numbers the footnotes on from the %s that the document has before the file",
  (before, marks) => {
    const items = walk(tex`A\footnote{x} b\footnote{y} c\footnotetext{z}`, {
      footnotesBefore: before,
    });
    const numbers = items.flatMap((item) => (item.kind === "footnote" ? [item.number] : []));
    expect(numbers).toEqual(marks);
  },
);

it("reads a footnote's own text as it reads the text around it, over several lines too", () => {
  const text = tex`\newcommand{\ub}{\texttt{urlbst}}
A note.%
\footnote[7]{Links that
since \ub, with $x$ and \cite{k}, moved.} After \ub.`;
  const note = walk(text).find((item) => item.kind === "footnote");
  expect(note).toMatchObject({ kind: "footnote", number: 7 });
  const inside = walk(text).filter(
    (item) =>
      note &&
      item.from > note.from &&
      item.to < note.to &&
      !["layout", "glyph"].includes(item.kind),
  );
  expect(inside.map((item) => [item.kind, text.slice(item.from, item.to)])).toEqual([
    ["render", "\\ub"],
    ["math", "$x$"],
    ["cite", "\\cite{k}"],
  ]);
});

it("runs a declaration to the end of its group or paragraph, around what others draw", () => {
  const text =
    "{a\\large b\\bfseries c\\begin{tabular}{l}--\\end{tabular}d}e \\it f\\added{--}g\n\nh";
  const styled = walk(text).flatMap((item) =>
    item.kind === "style"
      ? [[text.slice(item.from, item.to), item.style.size, item.style.bold]]
      : [],
  );
  expect(styled).toEqual([
    ["b", 1.2, false],
    ["c", 1.2, true],
    ["d", 1.2, true],
    ["f", null, false],
    ["g", null, false],
  ]);
  expect(walk(text).some(({ kind }) => kind === "glyph")).toBe(false);
});

it("keeps to its scope, and leaves out spans and claimed formulas", () => {
  const text = tex`a-- b-- c-- \[x\]`;
  const starts = (options: WalkOptions) => walk(text, options).map(({ from }) => from);
  expect(starts({ spans: [{ from: 4, to: 8 }], claim: () => true })).toEqual([1, 9]);
  expect(starts({ scope: [{ from: 2, to: 11 }] })).toEqual([5, 9]);
});

it("renders a fragment as nested nodes", () => {
  expect(renderFragment(tex` \fbox{\textbf{a}  b}\hfill\cite[see][1--2]{k} \foo{c}\\ `)).toEqual([
    {
      kind: "box",
      children: [
        { kind: "styled", style: "bold", children: [{ kind: "text", text: "a" }] },
        { kind: "text", text: " b" },
      ],
    },
    { kind: "fill" },
    { kind: "cite", keys: ["k"], command: "cite", prenote: "see", postnote: "1–2" },
    { kind: "text", text: " c" },
  ]);
});
