// @vitest-environment jsdom
import { history, undo } from "@codemirror/commands";
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { compileTex } from "@test/tex";
import { expect, test, vi } from "vitest";
import { notices } from "@/kit/notices.svelte";
import { entryById } from "@/latex/cheat-sheet/catalogue";
import { searchMathSymbols } from "@/latex/symbols/symbols";
import { inTableCell } from "./context";
import { insertEntry, insertSymbol } from "./insert-entry";
import { latexLanguage } from "./source/language";
import { bindCell, type CellHandle } from "./tables/cell-binding";

// The views would measure themselves in a frame, and there is no layout here.
vi.spyOn(window, "requestAnimationFrame").mockReturnValue(0);

const paper = (preamble: string, body: string) =>
  `\\documentclass{article}\n${preamble}\\begin{document}\n${body}\n\\end{document}\n`;

/** A view of the main file, with the cursor at the `¦`. */
function open(marked: string, extensions: Extension = []): EditorView {
  const selection = { anchor: marked.indexOf("¦") };
  return new EditorView({
    doc: marked.replace("¦", ""),
    selection,
    extensions: [history(), latexLanguage(), extensions],
  });
}

/** The view's text, with the selection between `«` and `»`. */
function shown({ state }: EditorView): string {
  const { from, to } = state.selection.main;
  return `${state.sliceDoc(0, from)}«${state.sliceDoc(from, to)}»${state.sliceDoc(to)}`;
}

function insert(view: EditorView, ...ids: string[]): void {
  for (const id of ids) {
    const entry = entryById(id);
    if (!entry) throw new Error(`No entry ${id}`);
    insertEntry(entry)(view);
  }
}

test.each([
  ["frac", paper("", "$¦$"), paper("", "$\\frac{«numerator»}{denominator}$")],
  ["center", paper("", "\t¦"), paper("", "\t\\begin{center}\n\t  «text»\n\t\\end{center}")],
  ["emph", paper("¦\n", "Text"), paper("\n", "Text\n\n\\emph{«text»}")],
  ["emph", paper("¦\n", ""), paper("\n", "\n\\emph{«text»}")],
  ["emph", "¦%\n\\begin{document}\nText", "%\n\\begin{document}\nText\n\\emph{«text»}\n"],
  ["symbol:\\alpha", paper("", "$¦x$"), paper("", "$\\alpha«» x$")],
  ["parskip", paper("¦\n", "Text"), expect.stringMatching(/\{parskip\}[^]*\nText\n\\end/)],
])("%s goes into %j", (id, before, after) => {
  const view = open(before);
  insert(view, id);
  expect(shown(view)).toEqual(after);
});

test("the preamble is added once, and goes with the entry's own undo step", () => {
  const view = open(paper("", "¦"));
  insert(view, "textcite");
  const preamble = "\\usepackage[style=authoryear]{biblatex}\n\\addbibresource{refs.bib}\n";
  expect(shown(view)).toBe(paper(preamble, "\\textcite{«key»}"));
  insert(view, "textcite");
  expect(shown(view)).toBe(paper(preamble, "\\textcite{\\textcite{«key»}}"));
  undo(view);
  undo(view);
  expect(shown(view)).toBe(paper("", "«»"));
});

test("a table cell refuses what needs lines of its own, and its packages", () => {
  const hint = vi.spyOn(notices, "hint");
  const view = open(
    paper("", "¦"),
    inTableCell.of(() => true),
  );
  insert(view, "recipe-two-figures-side-by-side", "comments", "textbf");
  expect(hint).toHaveBeenCalledTimes(2);
  expect(shown(view)).toBe(paper("", "\\textbf{«text»}"));
});

test("symbols keep clear of the next letter and load their packages", async () => {
  const view = open(paper("", "$¦x$"));
  for (const query of ["real numbers", "\\implies"])
    insertSymbol(searchMathSymbols(query)[0])(view);
  expect(shown(view)).toContain("$\\mathbb{R}\\implies «»x$");
  expect((await compileTex(view.state.doc.toString())).errors).toEqual([]);
});

test("a paper with its own style, theorems and cleveref still builds", async () => {
  const preamble = [
    "\\usepackage{cleveref}",
    "\\newtheorem{theorem}{Satz}[section]",
    "\\newcommand{\\abs}[1]{|#1|}\n",
  ].join("\n");
  const view = open(paper(preamble, "¦\n\\bibliographystyle{plain}\\bibliography{own}"));
  for (const id of ["citep", "theorem-env", "url", "recipe-break-long-equation"]) {
    insert(view, id);
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf("\n\\bibliog") } });
  }
  view.dispatch(view.state.replaceSelection("$$"));
  view.dispatch({ selection: { anchor: view.state.selection.main.head - 1 } });
  insert(view, "abs-paired");

  const bib = "@book{key, author = {Ada Lund}, title = {Tides}, publisher = {P}, year = 2020}";
  const files = { "main.tex": view.state.doc.toString(), "own.bib": bib };
  const { errors, text } = await compileTex(files, { resolve: true });
  expect(errors).toEqual([]);
  expect(text).toMatch(/^\[1\] Satz/);
});

/** A table cell holding `marked`, with its selection at the `¦`, bound to the view. */
function bindFakeCell(view: EditorView, marked: string) {
  let text = marked.replace("¦", "");
  let caret = marked.indexOf("¦");
  const cell: CellHandle = {
    alive: () => true,
    selection: () => ({ from: caret, to: caret }),
    replace(from, to, insert, offset) {
      text = text.slice(0, from) + insert + text.slice(to);
      caret = from + offset;
    },
    content: () => text,
    focus() {},
  };
  bindCell(view, cell);
  return () => `${text.slice(0, caret)}¦${text.slice(caret)}`;
}

test.each([
  ["symbol:\\alpha", "$¦x$", "$\\alpha¦ x$"],
  ["emph", "a¦b", "a\\emph{¦text}b"],
  ["center", "a¦b", "a¦b"],
])("%s goes into the bound cell %j as %j, and the main text stays", (id, cell, after) => {
  const before = paper("", "\\begin{tabular}{l}¦x\\end{tabular}");
  const view = open(before);
  const shownCell = bindFakeCell(view, cell);
  insert(view, id);
  expect([shownCell(), view.state.doc.toString()]).toEqual([after, before.replace("¦", "")]);
});

test("a symbol goes into the bound cell with a blank before a letter", () => {
  const view = open(paper("", "¦"));
  const shownCell = bindFakeCell(view, "$¦x$");
  insertSymbol(searchMathSymbols("real numbers")[0])(view);
  expect(shownCell()).toBe("$\\mathbb{R}¦x$");
  insertSymbol(searchMathSymbols("alpha")[0])(view);
  expect(shownCell()).toBe("$\\mathbb{R}\\alpha ¦x$");
  expect(view.state.doc.toString()).toMatch(/\\usepackage\{amssymb\}/);
});

test.each([
  ["alpha", "Let ¦ x be.", "Let $\\alpha$«» x be."],
  ["alpha", "Let \\(a\\) and \\(b\\), ¦ too.", "Let \\(a\\) and \\(b\\), \\(\\alpha\\)«» too."],
  ["binomial", "So ¦.", "So $\\binom{«»}{}$."],
  ["low ellipsis", "One, two¦", "One, two\\ldots«»"],
  ["alpha", "$x + ¦$", "$x + \\alpha«»$"],
])("the symbol %s goes into %j as %j, in math when it needs it", async (query, body, after) => {
  const view = open(paper("\\usepackage{amsmath}\n", body));
  insertSymbol(searchMathSymbols(query)[0])(view);
  expect(shown(view)).toBe(paper("\\usepackage{amsmath}\n", after));
  expect((await compileTex(view.state.doc.toString())).errors).toEqual([]);
});

test("a math-only symbol from the cheat sheet goes into math in text, as in the palette", () => {
  const view = open(paper("", "Let ¦ be."));
  insert(view, "symbol:\\alpha");
  expect(shown(view)).toBe(paper("", "Let $\\alpha«»$ be."));
  const cell = open(paper("", "¦"));
  const shownCell = bindFakeCell(cell, "a ¦b");
  insertSymbol(searchMathSymbols("alpha")[0])(cell);
  expect(shownCell()).toBe("a $\\alpha$¦b");
  const empty = open(paper("", "¦"));
  const shownEmpty = bindFakeCell(empty, "$¦$");
  insertSymbol(searchMathSymbols("alpha")[0])(empty);
  expect(shownEmpty()).toBe("$\\alpha¦$");
});
