/** The canvas's decisions about a picture: places, items, descriptions and messages. */
import type { Picture, TikzEdge, TikzNode } from "@/latex/tikz/picture";
import { shownNumber, type Point } from "./geometry";

export const NEW_NODE_STEP = 2;
const CROWDED_X = 0.75;
const CROWDED_Y = 0.5;
const MAX_SHIFTS = 40;

export const RELATIVE_NODE =
  "This node is placed relative to another node, so it can't be moved here. Change its position in the source.";
export const SELECT_FIRST = "Select a node first, then press E to connect it to the next node.";
export const ADD_ANOTHER = "Add another node to connect to.";
export const CANVAS_HELP =
  "Tab selects nodes and edges. Arrow keys move the selected node, Shift for small steps. Enter edits text, E connects to the next node, N adds a node, Delete removes, Escape leaves the canvas.";
const USABLE = "Drag nodes to move them. Double-click to edit text or add a node.";
const WAITING = "Waiting for the preview";

export function shownPoint({ x, y }: Point): string {
  return `(${shownNumber(x)}, ${shownNumber(y)})`;
}

export function connectedMessage(name: string): string {
  return `Connected to ${name}. Press E again to pick the following node.`;
}

/** The status line under an open canvas. */
export function statusText(picture: Picture, usable: boolean, message: string | null): string {
  if (!picture.editable) {
    return `The canvas is read only because ${picture.reason ?? "the picture can't be edited on the canvas"}. The preview still updates as you edit the source.`;
  }
  return message ?? (usable ? USABLE : WAITING);
}

export function hasPlace(node: TikzNode): node is TikzNode & { x: number; y: number } {
  return node.x !== null && node.y !== null;
}

/** Where N puts a node: right of the selected one, else at the origin, then down past others. */
export function newNodePlace(picture: Picture, selected: TikzNode | null): Point {
  const place =
    selected && hasPlace(selected)
      ? { x: selected.x + NEW_NODE_STEP, y: selected.y }
      : { x: 0, y: 0 };
  const crowded = () =>
    picture.nodes.some(
      (node) =>
        hasPlace(node) &&
        Math.abs(node.x - place.x) < CROWDED_X &&
        Math.abs(node.y - place.y) < CROWDED_Y,
    );
  for (let shift = 0; shift < MAX_SHIFTS && crowded(); shift++) place.y -= 1;
  return place;
}

export function nodeById(picture: Picture, id: string | null): TikzNode | null {
  return picture.nodes.find((node) => node.id === id) ?? null;
}

export function edgeById(picture: Picture, id: string | null): TikzEdge | null {
  return picture.edges.find((edge) => edge.id === id) ?? null;
}

/** The item after (or before) `id`, nodes first then edges; null beyond either end. */
export function stepItem(picture: Picture, id: string | null, step: 1 | -1): string | null {
  const ids = [...picture.nodes.map((node) => node.id), ...picture.edges.map((edge) => edge.id)];
  if (ids.length === 0) return null;
  const index = ids.indexOf(id ?? "");
  if (index < 0) return step > 0 ? ids[0] : ids[ids.length - 1];
  return ids[index + step] ?? null;
}

/** The node after `from` in reading order, wrapping, that is neither `from` nor `skip`. */
export function followingNode(picture: Picture, from: string, skip: string): TikzNode | null {
  const { nodes } = picture;
  const start = nodes.findIndex((node) => node.id === from);
  for (let step = 1; step <= nodes.length; step++) {
    const node = nodes[(start + step) % nodes.length];
    if (node.id !== from && node.id !== skip) return node;
  }
  return null;
}

function endpointName(picture: Picture, end: TikzEdge["from"]): string {
  if (end.node) return end.node;
  return end.x !== null && end.y !== null ? shownPoint({ x: end.x, y: end.y }) : "a point";
}

export function describeNode(node: TikzNode): string {
  const kind = node.kind === "node" ? "Node" : "Coordinate";
  const place = hasPlace(node) ? ` at ${shownPoint(node)}` : "";
  const relative = node.movable ? "" : ", placed relative to another node";
  return `${kind} ${node.name ?? node.text}${place}${relative}`;
}

export function describeEdge(picture: Picture, edge: TikzEdge): string {
  const label = edge.label ? `, labelled ${edge.label.text}` : "";
  return `Edge from ${endpointName(picture, edge.from)} to ${endpointName(picture, edge.to)}${label}`;
}

/** The name that an edge's end shows, for the "Connected to" message. */
export function nameOf(node: TikzNode): string {
  return node.name ?? node.text;
}
