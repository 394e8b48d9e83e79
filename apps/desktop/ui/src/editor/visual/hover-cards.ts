/**
 * The hover cards of the rich modes: what a citation cites, where a macro is defined, what an
 * acronym or a link stands for, what a footnote says, and what a build found wrong in a piece.
 */
import type { EditorState, Extension } from "@codemirror/state";
import { hoverTooltip } from "@codemirror/view";
import { element } from "@/kit/element";
import { plainText } from "@/latex/scan/plain-text";
import type { NodeOf, RenderNode, VisualItem } from "@/latex/visual/items";
import { projectData } from "../context";
import { acronymOf } from "../inline/chip-text";
import { editsValue, opensDefinition } from "../inline/macro-popover";
import { drawnProblems } from "../problem-widgets";
import { inside } from "./selection-reach";
import { itemsOf } from "./visual-items";

export interface Card {
  label: string;
  texts: string[];
  hint?: string;
  /** What the last build found wrong in the piece's text. */
  problems?: string[];
}

/** A citation's keys, each with its source, or a note that it has none. */
export function citationCard(state: EditorState, keys: readonly string[]): Card {
  const { bibliography } = state.facet(projectData);
  const lines = keys.map((key) => {
    const entry = bibliography.get(key);
    if (!entry) return `${key} · not in the bibliography`;
    const detail = [entry.authors.join(", "), entry.year].filter(Boolean).join(" ");
    return [detail, entry.title].filter(Boolean).join(" · ") || key;
  });
  return { label: keys.length > 1 ? "Citations" : "Citation", texts: [keys.join(", "), ...lines] };
}

function textOf(nodes: readonly RenderNode[]): string {
  return nodes
    .map((node) => {
      if (node.kind === "text") return node.text;
      return "children" in node ? textOf(node.children) : "";
    })
    .join("");
}

function nodeCard(state: EditorState, nodes: readonly RenderNode[]): Card | null {
  const acronym = acronymIn(nodes);
  if (acronym) {
    const { definition } = acronymOf(state, acronym);
    const texts = definition
      ? [definition.short, definition.long]
      : [acronym.key, "Not defined in this project"];
    return { label: "Acronym", texts };
  }
  const link = nodes.find((node): node is NodeOf<"link"> => node.kind === "link");
  return link ? { label: "Link", texts: [textOf(link.children), link.url] } : null;
}

/** The card of an item, or null for one that has none. */
export function cardOf(state: EditorState, item: VisualItem): Card | null {
  switch (item.kind) {
    case "cite":
      return citationCard(state, item.keys);
    case "footnote": {
      const text = plainText(state.sliceDoc(item.contentFrom, item.contentTo));
      return { label: `Footnote ${item.number}`, texts: [text || "Empty"] };
    }
    case "macro":
    case "render": {
      const { definition } = item;
      if (!definition) return item.kind === "render" ? nodeCard(state, item.nodes) : null;
      const hint = editsValue(state, definition) ? "Click to edit" : "Click for details";
      const opening = opensDefinition(state, definition)
        ? " · Ctrl-click to open the definition"
        : "";
      const empty = item.kind === "macro" ? !item.text : item.nodes.length === 0;
      return {
        label: `\\${definition.name}`,
        texts: [`${definition.path}:${definition.line}${empty ? " · empty" : ""}`],
        hint: hint + opening,
      };
    }
    default:
      return null;
  }
}

function drawCard({ label, texts, hint, problems = [] }: Card): HTMLElement {
  const dom = element("div", "cm-visual-hover");
  if (label) dom.append(element("div", "cm-visual-hover-label", label));
  for (const text of texts) dom.append(element("div", "cm-visual-hover-text", text));
  for (const problem of problems) dom.append(element("div", "cm-visual-hover-problem", problem));
  if (hint) dom.append(element("div", "cm-visual-hover-hint", hint));
  return dom;
}

/** Gives the messages of the problems in a piece's text where a widget draws it, or null. */
export type ProblemsOf = (item: VisualItem) => string[] | null;

/**
 * The card with the problems of the piece's text, since the editor's marks are not drawn over a
 * drawn piece. A piece without a card of its own gets one for its problems.
 */
function withProblems(item: VisualItem, card: Card | null, problemsOf?: ProblemsOf): Card | null {
  const problems = problemsOf?.(item);
  if (!problems) return card;
  return { ...(card ?? { label: "", texts: [] }), problems };
}

const HOVER_MS = 300;

/**
 * Blocks mode draws a footnote as its source, and shows the source of a piece while the cursor
 * is inside it: such text has no card. A chip there goes back to its source on a double click.
 */
function blocksCard(state: EditorState, item: VisualItem): Card | null {
  if (item.kind === "footnote" || inside(state.selection, item.from, item.to)) return null;
  const acronym = item.kind === "render" && !item.definition && acronymIn(item.nodes);
  if (acronym) return blocksAcronymCard(state, state.sliceDoc(item.from, item.to), acronym);
  const card = cardOf(state, item);
  return card && item.kind === "cite" ? { ...card, hint: "Double-click to edit the source" } : card;
}

function acronymIn(nodes: readonly RenderNode[]): NodeOf<"acronym"> | undefined {
  return nodes.find((node): node is NodeOf<"acronym"> => node.kind === "acronym");
}

/** Blocks mode names an acronym by its source, `\ac{KEY}`, and tells where it is defined. */
function blocksAcronymCard(state: EditorState, source: string, acronym: NodeOf<"acronym">): Card {
  const { definition } = acronymOf(state, acronym);
  const texts = definition
    ? [definition.long, `${definition.path}:${definition.line}`]
    : ["no acronym with this key"];
  return { label: source.trim(), texts };
}

/** The item under a pointer at `position` that has a card, the innermost, with its card. */
export function cardAt(
  state: EditorState,
  position: number,
  blocks: boolean,
  problemsOf?: ProblemsOf,
): { item: VisualItem; card: Card } | null {
  let found: { item: VisualItem; card: Card } | null = null;
  for (const item of itemsOf(state)) {
    if (item.from > position) break;
    if (item.to < position) continue;
    const card = blocks ? blocksCard(state, item) : cardOf(state, item);
    const shown = withProblems(item, card, problemsOf);
    if (shown) found = { item, card: shown };
  }
  return found;
}

/** The cards, which give way while a popover is open. */
export function hoverCards(blocks = false): Extension {
  return hoverTooltip(
    (view, position) => {
      if (view.dom.querySelector(".cm-visual-popover")) return null;
      const found = cardAt(view.state, position, blocks, (item) => drawnProblems(view, item));
      if (!found) return null;
      const { item, card } = found;
      return {
        pos: item.from,
        end: item.to,
        above: true,
        create: () => ({ dom: drawCard(card) }),
      };
    },
    { hoverTime: HOVER_MS, hideOnChange: true },
  );
}
