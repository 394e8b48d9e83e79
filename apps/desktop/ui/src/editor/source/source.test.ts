import { CompletionContext } from "@codemirror/autocomplete";
import { ensureSyntaxTree, foldable } from "@codemirror/language";
import { EditorState, type Transaction, type TransactionSpec } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import { serverSource, snippetSource } from "./completion";
import { positionContext } from "./context";
import { diagnosticsFor } from "./diagnostics";
import { deleteDollarPair, typeDollar } from "./dollar-input";
import { environmentNameSync } from "./environment-name-sync";
import { latexLanguage, listingDescription } from "./language";
import { mathAt, scanStructure } from "./structure";
import { documentText, documentTexts } from "./syntax";

const tex = String.raw;

/** A state whose cursor is the `|` of `marked`, or whose selection lies between two of them. */
function stateOf(marked: string): EditorState {
  const doc = marked.replaceAll("|", "");
  const anchor = Math.max(0, marked.indexOf("|"));
  const head = Math.max(anchor, marked.lastIndexOf("|") - 1);
  const state = EditorState.create({
    doc,
    selection: { anchor, head },
    extensions: [latexLanguage(), environmentNameSync],
  });
  ensureSyntaxTree(state, doc.length, 10_000);
  return state.update().state;
}

function after(state: EditorState, edit: TransactionSpec | null): string | null {
  if (!edit) return null;
  const {
    doc,
    selection: { main },
  } = state.update(edit).state;
  return `${doc.sliceString(0, main.from)}|${main.empty ? "" : `${doc.sliceString(main.from, main.to)}|`}${doc.sliceString(main.to)}`;
}

describe("the language", () => {
  it("folds an environment between its delimiters", () => {
    expect(foldable(stateOf("\\begin{a}\nx\n\\end{a}"), 0, 9)).toEqual({ from: 9, to: 12 });
  });

  it("parses a listing in its own language", async () => {
    await listingDescription("py")?.load();
    const doc = "\\begin{lstlisting}[language=py]\nimport os\n\\end{lstlisting}";
    const state = stateOf(doc);
    const position = doc.indexOf("import") + 1;
    expect(ensureSyntaxTree(state, doc.length)?.resolveInner(position).name).toBe("import");
    expect(positionContext(state, position)).toBe("verbatim");
  });

  it.each([
    ["a % b|", "comment"],
    ["a |% b", "text"],
    [tex`\verb+a|+`, "verbatim"],
    [tex`\verb+a+|`, "text"],
    [tex`\begin{verbatim}a|`, "verbatim"],
    ["$a|", "math"],
    ["$a$|", "text"],
    [tex`\begin{align*}{|}\end{align*}`, "math"],
    [tex`\begin{a|}`, "argument"],
    [tex`$\cite[p] {a|}$`, "argument"],
    [tex`\emph{a|}`, "text"],
    [tex`\ref{a}|`, "text"],
  ])("knows that %s is %s", (marked, context) => {
    const state = stateOf(marked);
    expect(positionContext(state, state.selection.main.head)).toBe(context);
  });

  it("scans the structure outside definitions, comments and empty formulas", () => {
    const doc = tex`\newcommand{\x}{\textbf{a}} $\label{eq}$ \emph{} % \ref{c}
      \section*[s]{A \emph{b}} \citep[see][3]{k, ,l} \eqref{e} \begin{gather*}x\label{g}\end{gather*}`;
    expect(scanStructure(stateOf(doc), 0, doc.length)).toMatchObject([
      { kind: "heading", level: 2 },
      { kind: "format", style: "italic" },
      { kind: "cite", keys: ["k", "l"], notes: ["see", "3"] },
      { kind: "ref", parenthesized: true },
      { kind: "math", latex: tex`\begin{gathered}x\end{gathered}`, label: null },
    ]);
    expect(scanStructure(stateOf(doc), 18, 25)).toEqual([]);
    expect(mathAt(stateOf(tex`\begin{equation}x\label{e}\end{equation}`), 17)).toMatchObject({
      latex: "x",
      label: "e",
      environment: "equation",
    });
  });
});

describe("typing", () => {
  it.each([
    ["a | b", "a $|$ b"],
    ["a $|$ b", "a $$|$$ b"],
    ["$x|$", "$x$|"],
    ["$$x|$$", "$$x$$|"],
    ["|x + y|", "$|x + y|$"],
    ["|word", null],
    ["5\\|", null],
    ["% |", null],
    ["$x|", null],
    ["$x$|", null],
    ["|a\n\nb|", null],
  ])("a dollar at %j gives %j", (marked, expected) => {
    expect(after(stateOf(marked), typeDollar(stateOf(marked)))).toBe(expected);
  });

  it.each([
    ["a $|$", "a |"],
    ["$$|$$", "$|$"],
    ["$a$|$b$", null],
    ["\\$|$", null],
  ])("Backspace at %j gives %j", (marked, expected) => {
    expect(after(stateOf(marked), deleteDollarPair(stateOf(marked)))).toBe(expected);
  });

  it.each([
    [
      tex`\begin{a|}\begin{a}\end{a}\end{a}`,
      "*",
      "input.type",
      tex`\begin{a*|}\begin{a}\end{a}\end{a*}`,
    ],
    [tex`\begin{ab}\end{|ab|}`, "", "delete.backward", tex`\begin{}\end{|}`],
    [tex`\begin{|}x\end{}`, "c", "input.type", tex`\begin{c|}x\end{c}`],
    [tex`\begin{a|}\end{a}`, " ", "input.type", tex`\begin{a |}\end{a}`],
    [tex`\begin{a|}\end{b}`, "c", "input.type", tex`\begin{ac|}\end{b}`],
    [tex`\begin{a|}\end{a}`, "c", "input.replace.all", tex`\begin{ac|}\end{a}`],
  ])("in %s, %j by %s gives %s", (marked, text, userEvent, expected) => {
    const state = stateOf(marked);
    expect(after(state, { ...state.replaceSelection(text), userEvent })).toBe(expected);
  });
});

it("completes from the server in commands and arguments, and from snippets in words", async () => {
  const server = serverSource(async () => [{ label: "item", insert: "item", kind: "command" }]);
  const snippets = snippetSource([
    { trigger: "fig", label: "A figure", body: "${x}", packages: [] },
  ]);
  const offered = async (doc: string, explicit = false) => {
    const context = new CompletionContext(stateOf(doc), doc.length, explicit);
    const results = [await server(context), await snippets(context)];
    return results.flatMap(
      (result) => result?.options.map(({ label }) => `${label} ${result.from}`) ?? [],
    );
  };
  expect(await offered("\\fi")).toEqual(["item 1"]);
  expect(await offered("\\ref{fig:a")).toEqual(["item 5"]);
  expect(await offered("a FI")).toEqual(["A figure 2"]);
  expect(await offered("a f")).toEqual([]);
  expect(await offered("gure", true)).toEqual(["item 0", "A figure 0"]);
});

it("completes a math snippet in math as it is, in text inside a display, and slides in slides only", async () => {
  const snippets = snippetSource([
    { trigger: "frac", label: "Fraction", body: "\\frac{${}}{${}}", packages: [], math: true },
    { trigger: "frame", label: "Slide", body: "x", packages: [], documentClass: "beamer" },
  ]);
  const applied = async (marked: string) => {
    const state = stateOf(marked);
    const result = await snippets(new CompletionContext(state, state.selection.main.head, true));
    const option = result?.options[0];
    if (!result || typeof option?.apply !== "function") return result?.options.length ?? 0;
    // All that applying a snippet asks of the view.
    const view = { state, dispatch: (made: Transaction) => (view.state = made.state) };
    option.apply(view as unknown as EditorView, option, result.from, state.selection.main.head);
    return view.state.doc.toString();
  };
  expect(await applied("Let frac|")).toBe("Let \\[ \\frac{}{} \\]");
  expect(await applied("$x + frac|$")).toBe("$x + \\frac{}{}$");
  expect(await applied("\\documentclass{article}\nframe|")).toBe(0);
});

it("places problems on their lines", () => {
  const problem = { severity: "error", message: "Unknown." } as const;
  const problems = [
    { ...problem, line: 1, hint: "A typo?", replace: { from: "\\emhp", to: "\\emph" } },
    { ...problem, line: 9, focus: "gone" },
  ];
  expect(diagnosticsFor(stateOf("a \\emhp{b}\n  last"), problems)).toMatchObject([
    { from: 2, to: 7, message: "Unknown. A typo?", actions: [{ name: "Replace with \\emph" }] },
    { from: 13, to: 17 },
  ]);
});

describe("documentText", () => {
  it("makes each version's string from the last one's, read or not", () => {
    let state = EditorState.create({ doc: "alpha\nbeta\ngamma", extensions: documentTexts });
    expect(documentText(state)).toBe("alpha\nbeta\ngamma");
    const steps: TransactionSpec[] = [
      { changes: { from: 0, insert: "[" } },
      // Several changes at once, one of them over a line break.
      {
        changes: [
          { from: 1, to: 3, insert: "A" },
          { from: 6, to: 8, insert: "" },
          { from: 17, insert: "]\n" },
        ],
      },
      { changes: { from: 0, to: 3, insert: "x\ny" } },
      { selection: { anchor: 1 } },
    ];
    // Read after every step, and only after the last of many.
    for (const read of [true, false]) {
      for (let round = 0; round < 30; round++) {
        for (const step of steps) {
          state = state.update(step).state;
          if (read) expect(documentText(state)).toBe(state.doc.toString());
        }
      }
      expect(documentText(state)).toBe(state.doc.toString());
    }
  });
});
