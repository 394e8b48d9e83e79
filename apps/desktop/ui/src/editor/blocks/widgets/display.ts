import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { projectData } from "../../context";
import { drawLatex } from "../../inline/draw-nodes";

/** A short piece of LaTeX as widget data: it differs whenever it would be drawn differently. */
export interface Display {
  latex: string;
  basis: unknown[];
}

const HAS_MARKUP = /[\\$~]|--|``|''/;

export function displayOf(state: EditorState, latex: string): Display {
  if (!HAS_MARKUP.test(latex)) return { latex, basis: [] };
  const { definitions, labels, bibliography, citing, citationMarks } = state.facet(projectData);
  return { latex, basis: [definitions, labels, bibliography, citing, citationMarks] };
}

/** The text as it prints, with its formulas, citations and references. */
export function displayNodes(view: EditorView, { latex, basis }: Display): Node[] {
  return basis.length > 0 ? drawLatex(view.state, latex) : [document.createTextNode(latex)];
}

/** The options that make an inline field show `display`, and its LaTeX while it is edited. */
export function fieldContent(view: EditorView, display: Display) {
  const drawn = display.basis.length > 0;
  return { text: display.latex, display: drawn ? () => displayNodes(view, display) : undefined };
}
