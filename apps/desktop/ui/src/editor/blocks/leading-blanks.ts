import type { EditorState, Extension, Range as Placed } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet } from "@codemirror/view";
import type { ViewUpdate } from "@codemirror/view";
import { skipBlanks } from "@/latex/scan/characters";
import { rangeAt } from "@/latex/scan/ranges";
import { positionContext } from "../source/context";
import { renderingOf } from "./field";

const HIDDEN = Decoration.replace({});

/**
 * The cursor where it stands among a line's leading blanks, as a snippet's empty field does
 * before the blank of ` &= `; null when it stands elsewhere.
 */
function cursorInBlanks(state: EditorState): number | null {
  const { main } = state.selection;
  if (!main.empty) return null;
  const line = state.doc.lineAt(main.head);
  const column = main.head - line.from;
  return column > 0 && column < skipBlanks(line.text, 0) ? main.head : null;
}

function findBlanks({ state, visibleRanges }: EditorView): DecorationSet {
  const { hidden, verbatim, unindented } = renderingOf(state);
  // Blanks behind the cursor stay, or the cursor would stand after them.
  const cursor = cursorInBlanks(state);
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
      const end =
        cursor !== null && cursor > line.from && cursor < line.from + indent ? cursor : null;
      blanks.push(HIDDEN.range(line.from, end ?? line.from + indent));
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

      update({ view, state, startState, viewportChanged, selectionSet }: ViewUpdate): void {
        const redrawn = renderingOf(state) !== renderingOf(startState);
        const amongBlanks =
          selectionSet && (cursorInBlanks(state) !== null || cursorInBlanks(startState) !== null);
        if (viewportChanged || redrawn || amongBlanks) this.blanks = findBlanks(view);
      }
    },
    {
      decorations: (plugin) => plugin.blanks,
      provide: (plugin) =>
        EditorView.atomicRanges.of((view) => view.plugin(plugin)?.blanks ?? Decoration.none),
    },
  );
}
