import { NodeProp, NodeSet, NodeType } from "@lezer/common";

const NAMES = [
  "Document",
  "Environment",
  "Begin",
  "End",
  "BeginCommand",
  "EndCommand",
  "EnvNameGroup",
  "EnvName",
  "Command",
  "CommandName",
  "Group",
  "{",
  "}",
  "InlineMath",
  "DisplayMath",
  "MathShift",
  "DisplayShift",
  "MathOpen",
  "MathClose",
  "Comment",
  "Special",
  "Text",
  "ParagraphBreak",
  "VerbatimEnvironment",
  "VerbCommand",
] as const;

export type NodeName = (typeof NAMES)[number];

/** The type id of each node. Id 0 is taken by `NodeType.none`. */
export const NODE_IDS = Object.fromEntries(NAMES.map((name, index) => [name, index + 1])) as Record<
  NodeName,
  number
>;

/** The type of a run of paragraphs that the next parse may reuse. Having no name, cursors skip it. */
export const CHUNK_ID = NAMES.length + 1;

export const latexNodes = new NodeSet([
  NodeType.none,
  ...NAMES.map((name) => NodeType.define({ id: NODE_IDS[name], name, top: name === "Document" })),
  NodeType.define({ id: CHUNK_ID }),
]).extend(NodeProp.closedBy.add({ "{": ["}"] }), NodeProp.openedBy.add({ "}": ["{"] }));

/** What the readers of a tree need of its text. The editor's document is one. */
export interface SourceText {
  sliceString(from: number, to: number): string;
}

/** What the readers of a node need of it. A node of a syntax tree is one. */
export interface NodeView {
  readonly name: string;
  readonly from: number;
  readonly to: number;
  readonly firstChild: NodeView | null;
  readonly lastChild: NodeView | null;
  getChild(name: string): NodeView | null;
}

/**
 * Moves over the nodes of a tree, as a syntax tree's cursor does: each move answers whether it was
 * made, and a cursor that can't move stays where it is.
 */
export interface NodeCursor<Node extends NodeView = NodeView> {
  readonly name: string;
  readonly from: number;
  readonly to: number;
  readonly node: Node;
  firstChild(): boolean;
  nextSibling(): boolean;
  parent(): boolean;
}

/** The name of an `Environment`, or the one that a `Begin` or `End` holds. */
export function environmentName(source: SourceText, node: NodeView): string {
  const name = (node.name === "Environment" ? node.firstChild : node)?.lastChild?.getChild(
    "EnvName",
  );
  return name ? source.sliceString(name.from, name.to) : "";
}

const CLOSERS: Record<string, string> = {
  Begin: "End",
  "{": "}",
  MathShift: "MathShift",
  DisplayShift: "DisplayShift",
  MathOpen: "MathClose",
};

/**
 * What lies between the delimiters of an environment, a group or a formula. An unclosed node's
 * content runs to its end.
 */
export function contentOf(node: NodeView): { from: number; to: number; closed: boolean } {
  const { firstChild: first, lastChild: last } = node;
  if (!first || !last) return { from: node.from, to: node.to, closed: false };
  const closed = last.from > first.from && last.name === CLOSERS[first.name];
  return { from: first.to, to: closed ? last.from : node.to, closed };
}

/** The name without the star that ends it. */
export function unstarred(name: string): string {
  return name.endsWith("*") ? name.slice(0, -1) : name;
}
