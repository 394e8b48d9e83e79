/** Draws pieces of LaTeX outside the flow of the text. Only formulas become markup. */
import type { EditorState } from "@codemirror/state";
import { element } from "@/kit/element";
import { drawMath } from "@/kit/math/draw-math";
import type { Meanings } from "@/latex/readers/definitions";
import type { NodeOf, RenderNode, WrapStyle } from "@/latex/visual/items";
import { renderFragment } from "@/latex/visual/walk";
import { projectData } from "../context";
import { acronymOf, citationText, referenceText, type ChipText } from "./chip-text";

/** The class that gives a text its style; empty for none. */
export function styleClass(style: WrapStyle): string {
  if (style === "plain") return "";
  return style === "macro" ? "cm-visual-macro-argument" : `cm-visual-${style}`;
}

/** The classes of formulas and chips: the text's own in Visual mode, or a caption's. */
interface Look {
  math: string;
  chip: string;
  missing: string;
  /** Marks a chip whose text only the PDF has. */
  pending: string;
}

const TEXT_LOOK: Look = {
  math: "cm-math cm-math-inline",
  chip: "cm-chip",
  missing: "cm-chip-unresolved",
  pending: "cm-visual-pending",
};

const CAPTION_LOOK: Look = {
  math: "cm-caption-math",
  chip: "cm-caption-chip",
  missing: "cm-caption-chip-missing",
  pending: "",
};

export function chipElement(
  kind: "cite" | "ref",
  { text, title, resolved }: ChipText,
  look = TEXT_LOOK,
) {
  const chip = element("span", `${look.chip} ${look.chip}-${kind}`, text);
  if (!resolved) chip.classList.add(look.missing);
  if (look.pending && text === "?") chip.classList.add(look.pending);
  chip.title = title;
  return chip;
}

function formulaElement(state: EditorState, { latex }: NodeOf<"math">, look: Look): HTMLElement {
  const formula = element("span", look.math);
  drawMath(formula, latex, { macros: state.facet(projectData).macros });
  return formula;
}

function acronymElement(state: EditorState, node: NodeOf<"acronym">): HTMLElement {
  const { definition, text } = acronymOf(state, node);
  const drawn = element(
    "span",
    `cm-visual-acronym${definition ? "" : " cm-visual-acronym-unknown"}`,
    text,
  );
  const card = definition
    ? [definition.short, definition.long]
    : [node.key, "Not defined in this project"];
  drawn.title = ["Acronym", ...card].join("\n");
  return drawn;
}

function drawNode(state: EditorState, node: RenderNode, look: Look): Node {
  const holding = (className: string, children: readonly RenderNode[]) =>
    element("span", className, ...drawNodes(state, children, look));
  switch (node.kind) {
    case "text":
      return document.createTextNode(node.text);
    case "styled":
      return holding(styleClass(node.style), node.children);
    case "link":
    case "box":
      return holding(`cm-visual-${node.kind}`, node.children);
    case "key":
      return holding(`cm-visual-key cm-visual-key-${node.width}`, node.children);
    case "math":
      return formulaElement(state, node, look);
    case "cite":
      return chipElement("cite", citationText(state, node), look);
    case "ref":
      return chipElement("ref", referenceText(state, node), look);
    case "acronym":
      return acronymElement(state, node);
    case "fill":
      return element("span", "cm-visual-render-fill");
    case "break":
      return element("br");
  }
}

export function drawNodes(
  state: EditorState,
  nodes: readonly RenderNode[],
  look = TEXT_LOOK,
): Node[] {
  return nodes.map((node) => drawNode(state, node, look));
}

/**
 * A short text such as a caption, with its styles, formulas, chips and macro values, where the
 * project's definitions hold or `place` says what names mean.
 */
export function drawLatex(state: EditorState, latex: string, place?: Meanings): Node[] {
  const { definitions, aliases } = place ?? state.facet(projectData);
  const nodes = renderFragment(latex, definitions, 0, aliases);
  return drawNodes(state, nodes, CAPTION_LOOK);
}
