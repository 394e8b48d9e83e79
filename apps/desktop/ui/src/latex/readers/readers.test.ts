import katex from "katex";
import { expect, it } from "vitest";
import {
  mathMacros,
  mergeDefinitions,
  readDefinitions,
  replaceDefinitionBody,
} from "./definitions";
import { readOutline, readTitle } from "./outline";
import { countWords } from "./word-count";

const tex = String.raw;

it("counts the words of the body, headings and captions apart", () => {
  const text = tex`\title{Not counted}\begin{document}
    \section*[short]{Two $x$ words}\label{sec:a b} {\em One} \textbf{well-known} Stra\ss e na\"ive 42 it's\\% gone
    \cite[p.~3]{key}\footnote{A note $y$.} \[ z \] $\$ a$ \input{part} \verb|$ no|
    \begin{align*} a \end{align*} \begin{tikzpicture} no \end{tikzpicture}
    \begin{itemize}\item last\end{itemize}\end{document} after`;
  expect(countWords(text)).toEqual({
    text: 6,
    headings: 2,
    captions: 2,
    inlineMath: 3,
    displayMath: 2,
    includes: ["part"],
  });
});

it.each([
  ["3rd 12 2024", 1],
  ["x’s it's well-known -a- ’t", 5],
  ["nai\u0308ve ça 𝒜bc 東京", 4],
  ["a\u0308\u0308 \u0308a ‐ – —", 2],
  ["", 0],
])("counts the words of %j as %i", (prose, words) => {
  expect(countWords(prose).text).toBe(words);
});

it("reads the outline and the title", () => {
  const text = tex`\title[t]{On \emph{M\"ause}~\& men}\newcommand{\s}[1]{\section{#1}}
    % \section{Old}
    \chapter*[c]{ A \textbf{b {c}} }\section{Same line}
    \paragraph{Too deep}\begin{verbatim}\section{Code}\end{verbatim}`;
  expect(readOutline(text)).toEqual([
    { level: 1, title: tex`A \textbf{b {c}}`, label: "A b c", line: 3 },
  ]);
  const noted = tex`\title{The \pkg{tide} tables\thanks{For v1.4, dated~10 May.}}`;
  expect([readTitle(text), readTitle(noted), readTitle(tex`\title{\thanks{x}}`)]).toEqual([
    "On Mäuse & men",
    "The tide tables",
    null,
  ]);
});

it("knows which definition is in effect, and changes that one", () => {
  const text = tex`\newcommand{\x}{1}
    \renewcommand\x{3} % \def\x{4}
    \providecommand{\x}{2}\DeclareMathOperator*{\argmax}{arg\,max}`;
  const index = mergeDefinitions([readDefinitions({ path: "a.tex", text })]);
  expect(index.get("x")).toMatchObject({
    body: "3",
    line: 2,
    path: "a.tex",
    offset: text.indexOf("3"),
  });
  expect(replaceDefinitionBody(text, "x", "new")).toBe(text.replace("3", "new"));
  expect(replaceDefinitionBody(text, "y", "new")).toBeNull();
  expect(mathMacros(text)).toEqual({ "\\x": "3", "\\argmax": tex`\operatorname*{arg\,max}` });
});

it.each([
  // A group's own definition holds only there: outside it, the one outside any holds.
  [tex`\def\x{out} a {\def\x{in}}`, "out"],
  [tex`\def\x{out}\makebox[2cm]{\def\x{box}}\begin{quote}\def\x{quote}\end{quote}`, "out"],
  [tex`\begingroup\def\x{in}\endgroup\def\x{out} a {\def\x{later in}}`, "out"],
  // Where nothing else defines the name, the group's definition stands for it.
  [tex`\mbox{\def\x{in}}`, "in"],
  [tex`a {\def\x{in}}\providecommand{\x}{provided}`, "provided"],
  // Made global, or read in an argument that TeX may read at the top level, it holds everywhere.
  [tex`\def\x{out} a {\global\def\x{all}}`, "all"],
  [tex`\def\x{out} a {\gdef\x{all}}`, "all"],
  [tex`\def\x{out}\AtBeginDocument{\def\x{later}}`, "later"],
  [tex`\def\x{out}\begin{document}\def\x{body}\end{document}`, "body"],
  // A `\let` copies a macro defined before it, and nothing else.
  [tex`\def\y{why}\let\x\y`, "why"],
  [tex`\def\x{out}\let\x\relax\let\x=\z\def\z{zed}`, "out"],
])("reads %s as defining \\x to be %j", (text, body) => {
  expect(mergeDefinitions([readDefinitions({ path: "", text })]).get("x")?.body).toBe(body);
});

it.each([
  [tex`\def\g#1 {\textit{#1}}`, [" "]],
  [tex`\def\g#1#2 {#1}`, ["", " "]],
  [tex`\def\g #1{#1}`, undefined],
  ["\\def\\g#1\n{#1}", [" "]],
  ["\\def\\g#1% note\n{#1}", undefined],
])("reads the parameters of %j as ending at %j", (text, delimiters) => {
  const [definition] = readDefinitions({ path: "", text });
  expect(definition.arity).toBe(delimiters?.length ?? 1);
  expect(definition.delimiters).toEqual(delimiters);
});

it("gives the math typesetter a document's macro of raised boxes as it can draw it", () => {
  const text = tex`\newcommand{\nfrac}[2]{\leavevmode\kern.1em%
  \raise.5ex\hbox{\scriptsize #1}%
  \kern-.1em/\kern-.15em%
  \lower.25ex\hbox{\scriptsize #2}}
\DeclareRobustCommand{\half}{\nfrac{1}{2}}`;
  const macros = mathMacros(text);
  const draw = () => katex.renderToString("\\nfrac{1}{4} \\half", { macros, throwOnError: true });
  expect(draw).not.toThrow();
});

it("gives the math typesetter a document's \\def macros too, those with delimited parameters not", () => {
  const text = tex`\def\ARG#1{\texttt{\char123}#1\texttt{\char125}}
\def\R{\mathbb{R}}
\def\g#1.{\textit{#1}}`;
  const macros = mathMacros(text);
  expect(Object.keys(macros)).toEqual(["\\ARG", "\\R"]);
  const drawn = katex.renderToString(tex`\hbox{\ARG{name}} \R`, { macros, throwOnError: true });
  expect(drawn).toContain('<span class="mord texttt">{</span>');
  expect(drawn).toContain('<span class="mord mathbb">R</span>');
});

it("reads no definition in verbatim text, and lets no address cut one short", () => {
  const text = tex`\begin{verbatim}
\newcommand{\x}{shown}
\end{verbatim}
\newcommand{\site}{\url{https://a.org/%7Eb}}

\newcommand{\y}{2}`;
  const index = mergeDefinitions([readDefinitions({ path: "", text })]);
  expect([...index.keys()]).toEqual(["site", "y"]);
  expect(index.get("site")).toMatchObject({ body: tex`\url{https://a.org/%7Eb}`, line: 4 });
  expect(index.get("y")?.line).toBe(6);
});
