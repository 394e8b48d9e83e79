import { TreeFragment, type Tree } from "@lezer/common";
import { expect, it } from "vitest";
import type { NodeCursor } from "./nodes";
import { LatexParser, parseFlat, parseLatex } from "./parser";

const tex = String.raw;

function outline(tree: Tree): string[] {
  const nodes: string[] = [];
  tree.iterate({ enter: ({ name, from, to }) => void nodes.push(`${name} ${from} ${to}`) });
  return nodes;
}

function textsOf(name: string, text: string): string[] {
  const texts: string[] = [];
  parseLatex(text).iterate({
    enter: (node) => void (node.name === name && texts.push(text.slice(node.from, node.to))),
  });
  return texts;
}

it.each([
  [
    "VerbCommand",
    tex`\verb|a b| \verb a \verbatim \mintinline{python}{x} \mintinline{python}x`,
    [tex`\verb|a b|`, tex`\mintinline{python}{x}`],
  ],
  [
    "VerbatimEnvironment",
    tex`\begin{verbatim*}%}\end{verbatim}\end{verbatim*}.`,
    [tex`\begin{verbatim*}%}\end{verbatim}\end{verbatim*}`],
  ],
  ["InlineMath", "$a$$b$ \\$ $c\n\nd \\(e\\)", ["$a$", "$b$", "$c", "\\(e\\)"]],
  ["InlineMath", tex`$a\text{ if $b$}$ >{$}c`, [tex`$a\text{ if $b$}$`, "$b$", "$"]],
  ["DisplayMath", tex`\\[1mm] \[a\] $$b$$`, [tex`\[a\]`, "$$b$$"]],
  [
    "Environment",
    tex`\begin{a}{ \begin{b}\end{a} x`,
    [tex`\begin{a}{ \begin{b}\end{a}`, tex`\begin{b}`],
  ],
  // An empty name is a name: its `\end` closes its own environment, and the document never.
  ["Environment", tex`\begin{}a\end{} \end{}\begin{b}c`, [tex`\begin{}a\end{}`, tex`\begin{b}c`]],
  ["Comment", "\\url{a%20b} \\% c\\\\% d\ne", ["% d"]],
])("finds each %s of %j", (name, text, expected) => {
  expect(textsOf(name, text)).toEqual(expected);
});

/** The nodes in order, each with its range and its first and last child's names, by a cursor. */
function walked(cursor: NodeCursor): string[] {
  const nodes: string[] = [];
  const visit = () => {
    const { firstChild, lastChild } = cursor.node;
    nodes.push(`${cursor.name} ${cursor.from} ${cursor.to} ${firstChild?.name} ${lastChild?.name}`);
    if (!cursor.firstChild()) return;
    do visit();
    while (cursor.nextSibling());
    cursor.parent();
  };
  visit();
  return nodes;
}

it.each([
  ["a half-typed paper", tex`\begin{document}\section{A $x \begin{b}{\end{document}} \] %c`],
  ["deep nesting", "{\\begin{a}$".repeat(300)],
  [
    "paragraphs long enough to reuse",
    `${"Words and $x^2$ with \\emph{style}. ".repeat(40)}\n\n`.repeat(8),
  ],
  ["verbatim", tex`\verb|a b| \begin{verbatim}{\end{verbatim} \url{a%b}`],
  ["nothing", ""],
])("keeps in its records the nodes of the syntax tree, for %s", (_, text) => {
  const { tree, release } = parseFlat(text);
  expect(walked(tree.cursor())).toEqual(walked(parseLatex(text).cursor()));
  expect(tree.topNode.getChild("Environment")?.from).toBe(
    parseLatex(text).topNode.getChild("Environment")?.from,
  );
  release();
});

it("survives any depth of nesting", () => {
  const text = "{\\begin{a}$".repeat(20_000);
  expect(parseLatex(text).length).toBe(text.length);
});

it("reparses after any edit to the tree of a fresh parse, and reuses the rest", () => {
  const paragraph = `${"Words and $x^2$ with \\emph{style}. ".repeat(12)}\n\n`;
  const list = `\\begin{itemize}\n\n${paragraph.repeat(4)}\\end{itemize}\n\n`;
  let text = `\\begin{document}\n\n${(paragraph + list).repeat(6)}\\end{document}`;
  const insertions = [
    "{",
    "}",
    "$",
    "%",
    "\n\n",
    "\\begin{itemize}",
    "\\end{itemize}",
    "\\[",
    "\\begin{verbatim}x\\end{verbatim}",
    "",
  ];
  const parser = new LatexParser();
  let tree = parser.parse(text);
  const steps = (fragments: readonly TreeFragment[]) => {
    const parse = parser.startParse(text, fragments);
    let count = 1;
    while (!parse.advance()) count++;
    return count;
  };
  expect(steps(TreeFragment.addTree(tree))).toBeLessThan(steps([]) / 4);

  for (let round = 1; round <= 120; round++) {
    const from = (round * 7919) % text.length;
    const to = Math.min(text.length, from + (round % 4) * 3);
    const insert = insertions[round % insertions.length];
    text = text.slice(0, from) + insert + text.slice(to);
    const change = { fromA: from, toA: to, fromB: from, toB: from + insert.length };
    tree = parser.parse(text, TreeFragment.applyChanges(TreeFragment.addTree(tree), [change]));
    expect(outline(tree).join()).toBe(outline(parseLatex(text)).join());
  }
});
