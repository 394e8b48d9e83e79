/**
 * Colours in the source: the titles of headings, emphasised and bold words, the bodies of display
 * math environments and the keywords of pseudocode. Only what is in view is marked.
 */
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Range } from "@codemirror/state";
import {
  Decoration,
  type DecorationSet,
  type EditorView,
  ViewPlugin,
  type ViewUpdate,
} from "@codemirror/view";
import { headingTitleAt } from "@/latex/block-menu/headings";
import { contentOf, environmentName } from "@/latex/syntax/nodes";

const ARGUMENT_MARKS = new Map([
  ...["part", "chapter", "section", "subsection", "subsubsection"].map(
    (name) => [name, "cm-heading"] as const,
  ),
  ["emph", "cm-emph"],
  ["textit", "cm-emph"],
  ["textbf", "cm-strong"],
]);

const MATH_ENVIRONMENTS = new Set(
  ["equation", "align", "alignat", "gather", "multline", "flalign", "eqnarray"]
    .concat(["math", "displaymath", "dmath"])
    .flatMap((name) => [name, `${name}*`]),
);

const ALGORITHM_KEYWORDS = new Set(
  [
    "State Statex If ElsIf Else EndIf For ForAll EndFor While EndWhile Repeat Until Loop EndLoop",
    "Procedure EndProcedure Function EndFunction Return Require Ensure Call Comment Input Output",
  ]
    .join(" ")
    .split(" "),
);

/**
 * A heading's title as most are written: a star, a short title, a braced title on one line
 * without braces or comments. Anything else goes to the scanner, which takes longer.
 */
const PLAIN_HEADING = /^\*?(?:\[[^\]{}%\n]*\])?\{([^{}%\n]*)\}/;
/** A braced argument on one line without braces. */
const STYLE_ARGUMENT = /^\{([^{}\n]*)\}/;
/** Longer than any argument that the marks are meant for, a heading's over lines too. */
const ARGUMENT_REACH = 1000;

const marks = new Map<string, Decoration>();
function markOf(className: string): Decoration {
  let mark = marks.get(className);
  if (!mark) marks.set(className, (mark = Decoration.mark({ class: className })));
  return mark;
}

/** The marks within `from`…`to`, in no particular order. */
export function sourceMarks(state: EditorState, from: number, to: number): Range<Decoration>[] {
  const found: Range<Decoration>[] = [];
  const add = (className: string, start: number, end: number) => {
    const [a, b] = [Math.max(start, from), Math.min(end, to)];
    if (a < b) found.push(markOf(className).range(a, b));
  };
  let algorithmic = 0;
  syntaxTree(state).iterate({
    from,
    to,
    enter(node) {
      if (node.name === "Environment") {
        const name = environmentName(state.doc, node.node);
        if (MATH_ENVIRONMENTS.has(name)) {
          const body = contentOf(node.node);
          add("cm-mathEnvironment", body.from, body.to);
          return false;
        }
        if (name === "algorithmic") algorithmic++;
        return true;
      }
      if (node.name !== "Command") return true;
      const name = state.sliceDoc(node.from + 1, node.to);
      if (algorithmic > 0 && ALGORITHM_KEYWORDS.has(name))
        add("cm-algorithmKeyword", node.from, node.to);
      const className = ARGUMENT_MARKS.get(name);
      if (!className) return false;
      const after = state.sliceDoc(node.to, node.to + ARGUMENT_REACH);
      const heading = className === "cm-heading";
      const match = (heading ? PLAIN_HEADING : STYLE_ARGUMENT).exec(after);
      if (match) {
        const end = node.to + match[0].length - 1;
        add(className, end - match[1].length, end);
      } else if (heading) {
        // Read as the outline reads a heading: nested braces, over lines.
        const title = headingTitleAt(state.sliceDoc(node.from, node.to) + after, name);
        if (title) add(className, node.from + title.from, node.from + title.to);
      }
      return false;
    },
    leave(node) {
      if (node.name === "Environment" && environmentName(state.doc, node.node) === "algorithmic")
        algorithmic--;
    },
  });
  return found;
}

/**
 * The marks from the first visible line to the last, in one walk of the tree: the blocks of the
 * rich modes split the view into many stretches, and each walk passes all the text before it.
 * What it marks in between is hidden by those blocks.
 */
function marksInView(view: EditorView): DecorationSet {
  const { visibleRanges } = view;
  if (visibleRanges.length === 0) return Decoration.none;
  const from = visibleRanges[0].from;
  const to = visibleRanges[visibleRanges.length - 1].to;
  return Decoration.set(sourceMarks(view.state, from, to), true);
}

/** The source marks, in every mode. */
export const sourceMarking = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;

    constructor(view: EditorView) {
      this.decorations = marksInView(view);
    }

    update(update: ViewUpdate): void {
      const reparsed = syntaxTree(update.startState) !== syntaxTree(update.state);
      if (update.docChanged || update.viewportChanged || reparsed) {
        this.decorations = marksInView(update.view);
      }
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
