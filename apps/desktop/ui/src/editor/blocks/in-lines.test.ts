// @vitest-environment jsdom
import type { DecorationSet, WidgetType } from "@codemirror/view";
import { EditorView } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { describe, expect, it } from "vitest";
import { renderingOf } from "./field";

const SECTION = String.raw`\section{Tides}\label{sec:N}
The shelf sea answers the \emph{ocean tide}, as Section~\ref{sec:N} shows.

`;
const PAPER = `\\documentclass{article}\n\\begin{document}\n${Array.from(
  { length: 80 },
  (_, index) => SECTION.replaceAll("N", `${index}`),
).join("")}\\end{document}\n`;

/** The widgets of `set` that stand within a line, by their kind. */
function widgetsIn(set: DecorationSet): { at: number; kind: string }[] {
  const found: { at: number; kind: string }[] = [];
  for (const cursor = set.iter(); cursor.value; cursor.next()) {
    const widget = cursor.value.spec.widget as WidgetType | undefined;
    if (widget && cursor.from === cursor.to && !cursor.value.spec.block)
      found.push({ at: cursor.from, kind: widget.constructor.name });
  }
  return found;
}

describe.each(["blocks", "visual"] as const)("the looks within lines in %s mode", (mode) => {
  it("reach the view for the lines in view only, and are drawn there", async () => {
    const { editor } = await openEditor({ "main.tex": PAPER }, mode);
    const { view } = editor;
    const { decorations, inLines } = renderingOf(view.state);
    const numbers = widgetsIn(inLines).filter(({ kind }) => kind === "HeadingNumber");
    // Blocks mode shows the heading under the cursor as its source, without its number.
    expect(numbers.length).toBeGreaterThanOrEqual(79);
    expect(widgetsIn(decorations)).toEqual([]);
    const { from, to } = view.viewport;
    expect(to).toBeLessThan(view.state.doc.length);
    const given = view.state
      .facet(EditorView.decorations)
      .flatMap((source) => (typeof source === "function" ? [source(view)] : [source]));
    const shown = given
      .flatMap((set) => widgetsIn(set))
      .filter(({ kind }) => kind === "HeadingNumber");
    expect(shown.map(({ at }) => at)).toEqual(
      numbers.map(({ at }) => at).filter((at) => at >= from && at <= to),
    );
    const drawn = view.contentDOM.querySelectorAll(".cm-heading-number");
    expect(drawn.length).toBe(shown.length);
    expect([...drawn].every((number) => /^\d+$/.test(number.textContent ?? ""))).toBe(true);
  });
});
