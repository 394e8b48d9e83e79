import type { Extension, Range as Placed } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet } from "@codemirror/view";
import type { ViewUpdate } from "@codemirror/view";
import { skipBlanks } from "@/latex/scan/characters";
import { rangeAt } from "@/latex/scan/ranges";
import { positionContext } from "../source/context";
import { renderingOf } from "./field";

const HIDDEN = Decoration.replace({});

function findBlanks({ state, visibleRanges }: EditorView): DecorationSet {
  const { hidden, verbatim, unindented } = renderingOf(state);
  const blanks: Placed<Decoration>[] = [];
  for (const range of visibleRanges) {
    for (let position = range.from; position <= range.to;) {
      const line = state.doc.lineAt(position);
      const indent = skipBlanks(line.text, 0);
      const indented = line.from === position && indent > 0 && indent < line.length;
      position = line.to + 1;
      if (!indented || rangeAt(hidden, line.from) || rangeAt(verbatim, line.from)) continue;
      const context = positionContext(state, line.from);
      if (context === "verbatim") continue;
      if (context === "math" && !rangeAt(unindented, line.from)) continue;
      blanks.push(HIDDEN.range(line.from, line.from + indent));
    }
  }
  return Decoration.set(blanks);
}

/** Hides the source's indentation, since blocks bring their own. */
export function leadingBlanks(): Extension {
  return ViewPlugin.fromClass(
    class {
      blanks: DecorationSet;

      constructor(view: EditorView) {
        this.blanks = findBlanks(view);
      }

      update({ view, state, startState, viewportChanged }: ViewUpdate): void {
        const redrawn = renderingOf(state) !== renderingOf(startState);
        if (viewportChanged || redrawn) this.blanks = findBlanks(view);
      }
    },
    {
      decorations: (plugin) => plugin.blanks,
      provide: (plugin) =>
        EditorView.atomicRanges.of((view) => view.plugin(plugin)?.blanks ?? Decoration.none),
    },
  );
}
