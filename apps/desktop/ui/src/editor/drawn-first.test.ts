// @vitest-environment jsdom
import { syntaxTreeAvailable } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import { EditorView, type DecorationSet } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { flushSync } from "svelte";
import { describe, expect, it, vi } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";
import type { Range } from "@/latex/scan/ranges";
import type { EditorMode } from "@/settings/editor-modes";
import { settings } from "@/settings/store.svelte";
import { renderingOf } from "./blocks/field";
import { reachOf } from "./drawn-first";

/** Prose, formulas, a display, comments and layout, which every layer of the rich modes draws. */
const SECTION = String.raw`\section{Tides}\label{sec:N}
The shelf sea answers the \emph{ocean tide} with $a = F / k$,
as Section~\ref{sec:N} shows. % to be checked

% a remark
\noindent
\begin{equation}
  \eta(t) = a \cos(\omega t)
\end{equation}
\vspace{1em}
The phase lags \textbf{behind}.

`;

const PAPER = `\\documentclass{article}\n\\title{Tides}\n\\author{Ada}\n\\begin{document}\n\\maketitle\n${Array.from(
  { length: 300 },
  (_, index) => SECTION.replaceAll("N", `${index}`),
).join("")}\\end{document}\n`;

/**
 * The decorations that the view draws, in order, as text that compares by value: with `within`
 * those in that stretch, else those of the whole text, which leaves out what is made for the
 * lines in view.
 */
function drawn(view: EditorView, within?: Range): string[] {
  const all: string[] = [];
  for (const source of view.state.facet(EditorView.decorations)) {
    if (typeof source === "function" && !within) continue;
    all.push(...listed(typeof source === "function" ? source(view) : source, within));
  }
  return all.sort();
}

/** The decorations of `set`, or of its part in `within`, as text that compares by value. */
function listed(set: DecorationSet, within?: Range): string[] {
  const all: string[] = [];
  for (const cursor = set.iter(within?.from ?? 0); cursor.value; cursor.next()) {
    if (within && cursor.from > within.to) break;
    if (within && cursor.to < within.from) continue;
    const { spec } = cursor.value;
    const look = spec.widget ? spec.widget.constructor.name : JSON.stringify(spec);
    // Style classes are named per editor.
    all.push(`${cursor.from}-${cursor.to} ${look.replace(/ͼ\w+/g, "ͼ")}`);
  }
  return all;
}

/**
 * What the blocks' drawing holds besides the decorations that `drawn` compares: also the looks
 * and widgets within lines, which the view takes only for the lines in view.
 */
function blocksOf(state: EditorState) {
  const { decorations: _, inLines, watches, ...rest } = renderingOf(state);
  const sorted = watches.toSorted((a, b) => a.from - b.from || a.to - b.to);
  return { ...rest, inLines: listed(inLines), watches: sorted };
}

/**
 * Has the view show lines `first`..`last`: jsdom lays nothing out, so the lines that an editor
 * finds in view there depend on what it measured before.
 */
function showLines(view: EditorView, first: number, last: number): Range {
  const { doc } = view.state;
  const shown = { from: doc.line(first).from, to: doc.line(last).to };
  Object.defineProperty(view, "viewport", { get: () => shown, configurable: true });
  return shown;
}

/** Waits for the parse of all of the text, which the rich modes read as far as it goes. */
async function parsed(view: EditorView): Promise<void> {
  await vi.waitFor(() => expect(syntaxTreeAvailable(view.state)).toBe(true), 10_000);
}

/**
 * Opens the paper in mode `before` with lines `first`..`last` in view and switches to `mode`,
 * which draws the reader's place first and leaves the rest for later.
 */
async function switchedAt(
  before: EditorMode,
  mode: EditorMode,
  [first, last]: readonly [number, number] = [1, 40],
): Promise<EditorView> {
  const { editor } = await openEditor({ "main.tex": PAPER }, before);
  const { view } = editor;
  showLines(view, first, last);
  await parsed(view);
  settings.update("editorMode", mode);
  flushSync();
  expect(reachOf(view.state)).not.toBeNull();
  return view;
}

describe.each([
  ["source", "blocks"],
  ["source", "visual"],
  ["blocks", "visual"],
  ["visual", "blocks"],
] as const)("a switch from %s to %s mode", (before, mode) => {
  // At the top the page header is drawn first; further down it waits for the rest.
  it.each([
    ["the top", [1, 40]],
    ["the middle", [1500, 1540]],
  ] as const)(
    "draws the reader's place first at %s, and all of the text as if built at once",
    async (_, lines) => {
      await loadTypesetter();
      const view = await switchedAt(before, mode, lines);
      // The rest is drawn in a later idle turn, which a loaded machine may give late.
      await vi.waitFor(() => expect(reachOf(view.state)).toBeNull(), { timeout: 15_000 });

      // The settings hold the new mode now, so this editor draws it from its start.
      const { editor: atOnce } = await openEditor({ "main.tex": PAPER }, mode);
      await parsed(atOnce.view);
      // The same place for both, which decides what shows its source.
      const place = { anchor: view.state.doc.line(40).from };
      view.dispatch({ selection: place });
      atOnce.view.dispatch({ selection: place });
      expect(blocksOf(view.state)).toEqual(blocksOf(atOnce.view.state));
      expect(drawn(view)).toEqual(drawn(atOnce.view));
    },
  );

  it("draws the same in the first frame as afterwards around the reader's place", async () => {
    await loadTypesetter();
    const { editor } = await openEditor({ "main.tex": PAPER }, before);
    const { view } = editor;
    const shown = showLines(view, 1500, 1540);
    view.dispatch({ selection: { anchor: shown.from } });
    await parsed(view);
    settings.update("editorMode", mode);
    flushSync();
    const reach = reachOf(view.state) as Range;
    // What the view shows lies well inside the stretch drawn first, which leaves out the rest.
    expect(reach.from).toBeLessThan(shown.from);
    expect(reach.to).toBeGreaterThan(shown.to);
    expect(reach.to - reach.from).toBeLessThan(view.state.doc.length / 4);
    const first = drawn(view, shown);
    // The rest is drawn in a later idle turn, which a loaded machine may give late.
    await vi.waitFor(() => expect(reachOf(view.state)).toBeNull(), { timeout: 15_000 });
    expect(drawn(view, shown)).toEqual(first);
  });

  it("draws the rest at once when the view goes beyond the reader's place", async () => {
    const view = await switchedAt(before, mode);
    const end = showLines(view, view.state.doc.lines - 40, view.state.doc.lines);
    view.dispatch({ selection: { anchor: end.to } });
    // Before the frame that shows the end.
    await Promise.resolve();
    expect(reachOf(view.state)).toBeNull();
  });
});
