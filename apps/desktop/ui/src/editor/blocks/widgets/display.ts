import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { Meanings } from "@/latex/readers/definitions";
import { projectData } from "../../context";
import { drawLatex } from "../../inline/draw-nodes";
import { meaningsOfPlace } from "../place-meanings";

/** A short piece of LaTeX as widget data: it differs whenever it would be drawn differently. */
export interface Display {
  latex: string;
  basis: unknown[];
  /** What names mean where it stands; null or absent where the project's definitions hold. */
  place?: Meanings | null;
}

const HAS_MARKUP = /[\\$~]|--|``|''/;

/** The display of `latex`, which stands at `position` of the document when that is given. */
export function displayOf(state: EditorState, latex: string, position?: number): Display {
  if (!HAS_MARKUP.test(latex)) return { latex, basis: [] };
  const { definitions, labels, bibliography, citing, citationMarks } = state.facet(projectData);
  const basis = [definitions, labels, bibliography, citing, citationMarks];
  const place = position === undefined ? null : meaningsOfPlace(state, position);
  return place ? { latex, basis, place } : { latex, basis };
}

/** The text as it prints, with its formulas, citations and references. */
export function displayNodes(view: EditorView, { latex, basis, place }: Display): Node[] {
  if (basis.length === 0) return [document.createTextNode(latex)];
  return drawLatex(view.state, latex, place ?? undefined);
}

/** The options that make an inline field show `display`, and its LaTeX while it is edited. */
export function fieldContent(view: EditorView, display: Display) {
  const drawn = display.basis.length > 0;
  return { text: display.latex, display: drawn ? () => displayNodes(view, display) : undefined };
}
