// @vitest-environment jsdom
import { EditorState, RangeSet } from "@codemirror/state";
import type { WidgetType } from "@codemirror/view";
import { openEditor } from "@test/editor";
import { flushSync } from "svelte";
import { describe, expect, it } from "vitest";
import { loadTypesetter } from "@/kit/math/draw-math";
import { projectData, type ProjectData } from "../context";
import { changedLabels } from "./changed-labels";
import { refreshBlocks, renderingOf } from "./field";

const BODY = String.raw`\section{Waves}\label{sec:waves}
As Section~\ref{sec:waves} shows.

\begin{equation}\label{eq:one}
  \eta = a \cos \omega t
\end{equation}

\begin{equation}\label{eq:two}
  \zeta = b \sin \omega t
\end{equation}

\begin{figure}
  \centering
  \includegraphics[width=0.5\linewidth]{tide.png}
  \caption{The tide of \eqref{eq:two}, and \shore.}
  \label{fig:tide}
\end{figure}
The end.
`;
const PAPER = String.raw`\documentclass{article}
\newcommand{\shore}{the shore of \eqref{eq:shore}}
\begin{document}
${BODY}\end{document}
`;

/** Each widget of the blocks, by where it stands. */
function widgets(state: EditorState): Map<string, WidgetType> {
  const all = new Map<string, WidgetType>();
  const { decorations, inLines } = renderingOf(state);
  for (const set of [decorations, inLines])
    for (const cursor = set.iter(); cursor.value; cursor.next()) {
      const { widget } = cursor.value.spec as { widget?: WidgetType };
      if (widget) all.set(`${cursor.from}-${cursor.to}`, widget);
    }
  return all;
}

function drawnAfresh(state: EditorState) {
  return renderingOf(state.update({ effects: refreshBlocks.of(null) }).state);
}

/** Whether the blocks of `state` are drawn as drawing them anew draws them. */
function drawnAsAfresh(state: EditorState): boolean {
  const [kept, made] = [renderingOf(state), drawnAfresh(state)];
  return (
    RangeSet.eq([kept.decorations], [made.decorations]) &&
    RangeSet.eq([kept.inLines], [made.inLines])
  );
}

const standsAt = (state: EditorState, text: string) => {
  const at = state.doc.toString().indexOf(text);
  return [...widgets(state).keys()].filter((place) => {
    const [from, to] = place.split("-").map(Number);
    return from <= at && at <= to;
  });
};

describe.each(["blocks", "visual"] as const)("new numbers of labels in %s mode", (mode) => {
  async function opened() {
    await loadTypesetter();
    const { editor, session } = await openEditor({ "main.tex": PAPER }, mode);
    const number = (labels: Record<string, string>) => {
      session.references.labels = new Map(Object.entries(labels));
      flushSync();
      return editor.view.state;
    };
    return number;
  }

  it("draw again the blocks that name a renumbered label, and only those", async () => {
    const number = await opened();
    const before = number({ "eq:one": "1", "eq:two": "2", "fig:tide": "1", "eq:shore": "9" });
    const after = number({ "eq:one": "1", "eq:two": "3", "fig:tide": "1", "eq:shore": "9" });
    expect(drawnAsAfresh(after)).toBe(true);
    const [one] = standsAt(after, "eq:one");
    expect(widgets(after).get(one)).toBeDefined();
    expect(widgets(after).get(one)).toBe(widgets(before).get(one));
    const renumbered = [...standsAt(after, "eq:two}\n"), ...standsAt(after, "fig:tide")];
    expect(renumbered.length).toBeGreaterThanOrEqual(2);
    for (const place of renumbered)
      expect(widgets(after).get(place)).not.toBe(widgets(before).get(place));
  });

  it("draw again what a macro shows of a renumbered label", async () => {
    const number = await opened();
    number({ "eq:one": "1", "eq:two": "2", "eq:shore": "4" });
    const after = number({ "eq:one": "1", "eq:two": "2", "eq:shore": "5" });
    expect(after.facet(projectData).definitions.has("shore")).toBe(true);
    expect(drawnAsAfresh(after)).toBe(true);
  });
});

const DATA: ProjectData = {
  ...EditorState.create().facet(projectData),
  bibFiles: ["refs.bib"],
  labels: new Map([
    ["a", "1"],
    ["b", "2"],
  ]),
  citationMarks: new Map(),
};

describe("the labels that changed between two versions of the project's data", () => {
  it.each<[string, Partial<ProjectData>, string[] | null]>([
    ["nothing", {}, []],
    ["the same data, read again", { bibFiles: ["refs.bib"], citationMarks: new Map() }, []],
    [
      "a number",
      {
        labels: new Map([
          ["a", "1"],
          ["b", "3"],
        ]),
      },
      ["b"],
    ],
    [
      "a new label and a lost one",
      {
        labels: new Map([
          ["a", "1"],
          ["c", "2"],
        ]),
      },
      ["c", "b"],
    ],
    ["the bibliography files", { bibFiles: ["other.bib"] }, null],
    [
      "a number that a macro prints",
      {
        labels: new Map([
          ["a", "1"],
          ["b", "3"],
        ]),
        macros: { "\\second": "\\ref{b}" },
      },
      null,
    ],
  ])("after %s", (_, change, expected) => {
    const changed = changedLabels(DATA, { ...DATA, ...change });
    expect(changed && [...changed]).toEqual(expected);
  });
});
