/**
 * The text changes that the canvas makes to a picture. Each answers offsets into the picture's
 * source; an empty list means there is nothing to do.
 */
import { isEscaped } from "../scan/characters";
import { balanceBraces } from "../scan/groups";
import type { Range } from "../scan/ranges";
import { lineEnd, lineStart } from "../scan/lines";
import {
  isNodeName,
  placesRelatively,
  type Picture,
  type TikzEdge,
  type TikzNode,
} from "./picture";
import { splitOptions, type OptionItem } from "./scanning";

export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

const COLOURS = [
  "black",
  "red",
  "blue",
  "green",
  "orange",
  "violet",
  "teal",
  "brown",
  "gray",
  "cyan",
  "magenta",
  "yellow",
  "white",
  "darkgray",
  "lightgray",
  "lime",
  "olive",
  "pink",
  "purple",
];

/** The colours offered for new items. */
export const PALETTE = COLOURS.slice(0, 9);

const TIPS = new Set(
  "< > | latex Latex stealth Stealth Triangle LaTeX To Bar Circle Square o *".split(" "),
);

/** A coordinate as the canvas writes it: two decimals, no blanks, no negative zero. */
export function formatNumber(value: number): string {
  const rounded = Math.round(value * 100) / 100;
  return String(rounded === 0 ? 0 : rounded);
}

export function formatPoint(x: number, y: number): string {
  return `(${formatNumber(x)},${formatNumber(y)})`;
}

const change = (from: number, to: number, insert: string): TextChange => ({ from, to, insert });

/** The code to render: every node named, and the report of where they lie before the end. */
export function renderBody(picture: Picture): string {
  if (picture.bodyTo <= picture.bodyFrom && !picture.source.includes("\\end{tikzpicture}")) {
    return picture.source;
  }
  const inserts = picture.nodes
    .filter((node) => node.name === null)
    .map((node) => change(node.nameInsert, node.nameInsert, ` (${node.id})`));
  const ids = picture.nodes.map((node) => node.id).filter(isNodeName);
  inserts.push(change(picture.bodyTo, picture.bodyTo, `\\orvureport{${ids.join(",")}}`));
  return applyTextChanges(picture.source, inserts);
}

export function applyTextChanges(text: string, changes: readonly TextChange[]): string {
  const sorted = [...changes].sort((a, b) => b.from - a.from || b.to - a.to);
  let result = text;
  for (const { from, to, insert } of sorted)
    result = result.slice(0, from) + insert + result.slice(to);
  return result;
}

export function move(picture: Picture, node: TikzNode, x: number, y: number): TextChange[] {
  if (!node.movable) return [];
  const point = formatPoint(x, y);
  const { source } = picture;
  if (node.at) {
    if (source.slice(node.at.from, node.at.to) === point) return [];
    return [change(node.at.from, node.at.to, point)];
  }
  const before = /\s/.test(source[node.insertAt - 1] ?? "") ? "" : " ";
  const after = node.kind === "node" ? " " : "";
  return [change(node.insertAt, node.insertAt, `${before}at ${point}${after}`)];
}

/**
 * Typed text as a node's LaTeX: `&`, `%` and `#` escaped, braces balanced, and a backslash that
 * ends it spelled out, so that it can't take the brace that closes the node. `\\` still breaks the
 * line of a node with `align=`, which is why this is not a table cell's text.
 */
export function nodeText(typed: string): string {
  const escaped = typed.replace(/[&%#]/g, (special, at: number) =>
    isEscaped(typed, at) ? special : `\\${special}`,
  );
  const whole = isEscaped(escaped, escaped.length)
    ? `${escaped.slice(0, -1)}\\textbackslash{}`
    : escaped;
  return balanceBraces(whole);
}

export function setText(_picture: Picture, node: TikzNode, typed: string): TextChange[] {
  const text = nodeText(typed);
  if (!node.textSpan || node.text === text) return [];
  return [change(node.textSpan.from, node.textSpan.to, text)];
}

export function setLabel(picture: Picture, edge: TikzEdge, typed: string): TextChange[] {
  const text = nodeText(typed);
  const { label } = edge;
  if (!text.trim()) {
    if (!label) return [];
    const from = /\s/.test(picture.source[label.span.from - 1])
      ? label.span.from - 1
      : label.span.from;
    return [change(from, label.span.to, "")];
  }
  if (label)
    return label.text === text ? [] : [change(label.textSpan.from, label.textSpan.to, text)];
  return [change(edge.labelInsert, edge.labelInsert, ` node[midway, above] {${text}}`)];
}

/** Where a new line goes, and what comes before it. */
function newLine(picture: Picture, line: string): TextChange {
  const { source, bodyFrom, bodyTo, statements } = picture;
  const last = statements[statements.length - 1];
  const indent = last
    ? (/^[ \t]*/.exec(source.slice(lineStart(source, last.from)))?.[0] ?? "")
    : "  ";
  const lastLine = Math.max(lineStart(source, bodyTo), bodyFrom);
  if (source.slice(lastLine, bodyTo).trim() === "" && lastLine > bodyFrom) {
    return change(lastLine, lastLine, `${indent}${line}\n`);
  }
  return change(bodyTo, bodyTo, `\n${indent}${line}\n`);
}

function freeNames(picture: Picture, count: number): string[] {
  const taken = new Set(picture.nodes.map((node) => node.name));
  const names: string[] = [];
  for (let number = 1; names.length < count; number++) {
    if (!taken.has(`n${number}`)) names.push(`n${number}`);
  }
  return names;
}

/** The option text that most nodes use, leaving out relative placement. */
function usualOptions(picture: Picture): string {
  const counts = new Map<string, number>();
  for (const node of picture.nodes) {
    if (node.kind !== "node") continue;
    const text = node.options
      ? picture.source.slice(node.options.from, node.options.to).trim()
      : "";
    if (placesRelatively(text)) continue;
    counts.set(text, (counts.get(text) ?? 0) + 1);
  }
  let best: string | null = null;
  for (const [text, count] of counts) if (best === null || count > counts.get(best)!) best = text;
  return best ?? "draw";
}

export function addNode(
  picture: Picture,
  x: number,
  y: number,
  typed = "Node",
): { changes: TextChange[]; name: string } {
  const text = nodeText(typed);
  const [name] = freeNames(picture, 1);
  const options = usualOptions(picture);
  const line = `\\node${options ? `[${options}]` : ""} (${name}) at ${formatPoint(x, y)} {${text}};`;
  return { changes: [newLine(picture, line)], name };
}

/** Names the unnamed nodes among `nodes`, with distinct free names. */
function naming(picture: Picture, nodes: TikzNode[]): { changes: TextChange[]; names: string[] } {
  const unnamed = [...new Set(nodes.filter((node) => node.name === null))];
  const free = freeNames(picture, unnamed.length);
  const changes = unnamed.map((node, index) =>
    change(node.nameInsert, node.nameInsert, ` (${free[index]})`),
  );
  const names = nodes.map((node) => node.name ?? free[unnamed.indexOf(node)]);
  return { changes, names };
}

export function connect(
  picture: Picture,
  from: TikzNode,
  to: TikzNode,
  arrow: string,
  colour: string,
): TextChange[] {
  const { changes, names } = naming(picture, [from, to]);
  const style = [arrow, colour === "black" ? "" : colour].filter(Boolean).join(", ");
  const line = `\\draw${style ? `[${style}]` : ""} (${names[0]}) -- (${names[1]});`;
  return [...changes, newLine(picture, line)];
}

export function retarget(picture: Picture, edge: TikzEdge, node: TikzNode): TextChange[] {
  const { changes, names } = naming(picture, [node]);
  return [...changes, change(edge.to.span.from, edge.to.span.to, `(${names[0]})`)];
}

/** Deletes a statement, with its line when it stands alone there, else with the blanks before. */
function deleteStatement(source: string, { from, to }: Range): TextChange {
  const start = lineStart(source, from);
  const end = lineEnd(source, to);
  const rest = source.slice(to, end).trim();
  if (source.slice(start, from).trim() === "" && (rest === "" || rest.startsWith("%"))) {
    return change(start, Math.min(end + 1, source.length), "");
  }
  let before = from;
  while (before > 0 && /[ \t]/.test(source[before - 1])) before--;
  return change(before, to, "");
}

export function remove(picture: Picture, ids: readonly string[]): TextChange[] {
  const { source } = picture;
  const gone = new Set(ids);
  const removedNodes = picture.nodes.filter((node) => gone.has(node.id));
  const removedNames = new Set(removedNodes.map((node) => node.name).filter(Boolean));
  const touches = (edge: TikzEdge) =>
    [edge.from.node, edge.to.node].some((name) => name !== null && removedNames.has(name));
  const removedEdges = picture.edges.filter((edge) => gone.has(edge.id) || touches(edge));
  const changes = removedNodes.map((node) =>
    deleteStatement(source, picture.statements[node.statement]),
  );
  const byStatement = new Map<number, Set<number>>();
  for (const edge of removedEdges) {
    const set = byStatement.get(edge.statement) ?? new Set<number>();
    set.add(edge.index);
    byStatement.set(edge.statement, set);
  }
  for (const [index, removed] of byStatement) {
    const statement = picture.statements[index];
    if (statement.ops.every((edge) => removed.has(edge))) {
      changes.push(deleteStatement(source, statement));
      continue;
    }
    const head = `\\${statement.command}${statement.options ? `[${source.slice(statement.options.from, statement.options.to)}]` : ""}`;
    const pieces: { text: string[]; connected: boolean }[] = [];
    let piece: { text: string[]; connected: boolean } | null = null;
    let skipNext = false;
    let cutNext = false;
    for (const part of statement.parts) {
      const text = source.slice(part.span.from, part.span.to);
      if (part.kind === "op") {
        if (removed.has(part.edge)) {
          if (part.connector === "edge") skipNext = true;
          else cutNext = true;
          continue;
        }
        piece?.text.push(text);
        if (piece) piece.connected = true;
        continue;
      }
      if (skipNext) {
        skipNext = false;
        continue;
      }
      if (cutNext || !piece) {
        cutNext = false;
        piece = { text: [], connected: false };
        pieces.push(piece);
      }
      piece.text.push(text);
    }
    const rewritten = pieces
      .filter((kept) => kept.connected)
      .map((kept) => `${head} ${kept.text.join(" ")};`)
      .join(" ");
    changes.push(change(statement.from, statement.to, rewritten));
  }
  return changes;
}

function isTip(text: string): boolean {
  const tip = text.trim();
  return TIPS.has(tip) || /^\{.*\}$|^\[.*\]$/s.test(tip);
}

/** Whether an option without "=" is an arrow specification such as "->" or "latex-". */
export function isArrowOption(option: string): boolean {
  if (option.includes("=")) return false;
  const dash = option.indexOf("-");
  if (dash < 0) return false;
  const [before, after] = [option.slice(0, dash), option.slice(dash + 1)];
  return (before.trim() === "" || isTip(before)) && (after.trim() === "" || isTip(after));
}

const COLOUR_VALUE = new RegExp(
  `^(?:${COLOURS.join("|")})(?:!\\d+(?:!(?:${COLOURS.join("|")}))?)*$`,
);

/** The colour an option sets, or null. */
export function colourOfOption(option: string): string | null {
  const match = /^(?:color|draw)\s*=\s*(.+)$/s.exec(option);
  const value = (match ? match[1] : option).trim();
  const known = COLOUR_VALUE.test(value);
  return known || (match !== null && value !== "") ? value : null;
}

/** The option list that holds an edge's style: its own, else its statement's. */
function edgeLists(picture: Picture, edge: TikzEdge): Range[] {
  const statement = picture.statements[edge.statement];
  return [edge.options, statement.options].filter((list): list is Range => list !== null);
}

function nodeLists(picture: Picture, node: TikzNode): Range[] {
  return node.options ? [node.options] : [];
}

function optionsIn(picture: Picture, list: Range): OptionItem[] {
  return splitOptions(picture.source.slice(list.from, list.to), list.from);
}

/** Sets (or with "" removes) the option that `matches` finds, in the first list of `lists`. */
function setOption(
  picture: Picture,
  lists: Range[],
  insertAt: number,
  matches: (option: string) => boolean,
  value: string,
): TextChange[] {
  const list = lists[0];
  if (!list) return value ? [change(insertAt, insertAt, `[${value}]`)] : [];
  const items = optionsIn(picture, list);
  const index = items.findIndex((item) => matches(item.text));
  if (index < 0) {
    if (!value) return [];
    return [change(list.from, list.from, items.length ? `${value}, ` : value)];
  }
  const item = items[index];
  if (value) return item.text === value ? [] : [change(item.from, item.to, value)];
  if (items.length === 1) return [change(list.from - 1, list.to + 1, "")];
  if (index + 1 < items.length) return [change(item.from, items[index + 1].from, "")];
  return [change(items[index - 1].to, item.to, "")];
}

export function setArrow(picture: Picture, edge: TikzEdge, tips: string): TextChange[] {
  const statement = picture.statements[edge.statement];
  const lists = edgeLists(picture, edge);
  return setOption(picture, lists, statement.optionsInsert, isArrowOption, tips);
}

export function setColour(
  picture: Picture,
  item: TikzNode | TikzEdge,
  colour: string,
): TextChange[] {
  const value = colour === "black" ? "" : colour;
  const matches = (option: string) => colourOfOption(option) !== null;
  if ("kind" in item)
    return setOption(picture, nodeLists(picture, item), item.nameInsert, matches, value);
  const statement = picture.statements[item.statement];
  return setOption(picture, edgeLists(picture, item), statement.optionsInsert, matches, value);
}

export function arrowOf(picture: Picture, edge: TikzEdge): "<->" | "<-" | "->" | "" {
  for (const list of edgeLists(picture, edge)) {
    const option = optionsIn(picture, list).find((item) => isArrowOption(item.text));
    if (!option) continue;
    const dash = option.text.indexOf("-");
    const start = option.text.slice(0, dash).trim() !== "";
    const end = option.text.slice(dash + 1).trim() !== "";
    return start && end ? "<->" : start ? "<-" : end ? "->" : "";
  }
  return "";
}

export function colourOf(picture: Picture, item: TikzNode | TikzEdge): string {
  const lists = "kind" in item ? nodeLists(picture, item) : edgeLists(picture, item);
  for (const list of lists) {
    for (const option of optionsIn(picture, list)) {
      const colour = colourOfOption(option.text);
      if (colour) return colour;
    }
  }
  return "black";
}

/** The node after (or before, for a negative step) `id` in reading order, wrapping. */
export function nextNode(picture: Picture, id: string | null, step = 1): TikzNode | null {
  const { nodes } = picture;
  if (nodes.length === 0) return null;
  const index = nodes.findIndex((node) => node.id === id);
  if (index < 0) return nodes[0];
  return nodes[(((index + step) % nodes.length) + nodes.length) % nodes.length];
}
