/**
 * A reader of the small part of TikZ that the canvas edits: nodes, coordinates and the paths
 * between them. Anything else makes the picture read only, with the reason, and never throws.
 */
import type { Range } from "../scan/ranges";
import { lineNumbers } from "../scan/lines";
import { closingOf, skipFiller, splitOptions, wordAt } from "./scanning";

export type NodeKind = "node" | "coordinate";
export type Connector = "--" | "-|" | "|-" | "to" | "edge";

export interface TikzNode {
  id: string;
  name: string | null;
  kind: NodeKind;
  statement: number;
  /** From a numeric "at"; 0 without one; null for another "at". */
  x: number | null;
  y: number | null;
  /** The parenthesised coordinate after "at". */
  at: Range | null;
  /** Where an "at" would go: before a node's text, else at the statement's end. */
  insertAt: number;
  /** Just after the command name. */
  nameInsert: number;
  text: string;
  textSpan: Range | null;
  options: Range | null;
  movable: boolean;
  line: number;
}

export interface Endpoint {
  node: string | null;
  x: number | null;
  y: number | null;
  span: Range;
}

export interface EdgeLabel {
  text: string;
  span: Range;
  textSpan: Range;
}

export interface TikzEdge {
  id: string;
  statement: number;
  index: number;
  from: Endpoint;
  to: Endpoint;
  connector: Connector;
  /** The option list of a "to" or "edge". */
  options: Range | null;
  label: EdgeLabel | null;
  labelInsert: number;
  /** The connector with its options and label, up to the end point. */
  op: Range;
  line: number;
}

/** A point of a path, or a connector with what belongs to it. */
export type PathPart =
  { kind: "point"; span: Range } | { kind: "op"; span: Range; connector: Connector; edge: number };

export interface Statement {
  from: number;
  /** After its ";" or closing brace. */
  to: number;
  command: string;
  options: Range | null;
  /** Just after the command name, where a new option list would go. */
  optionsInsert: number;
  parts: PathPart[];
  ops: number[];
}

export interface Picture {
  source: string;
  bodyFrom: number;
  bodyTo: number;
  nodes: TikzNode[];
  edges: TikzEdge[];
  statements: Statement[];
  editable: boolean;
  reason: string | null;
}

const BEGIN = "\\begin{tikzpicture}";
const END = "\\end{tikzpicture}";
const NAME = /^[A-Za-z0-9_\- ]+$/;
const NUMBER = String.raw`\s*([-+]?(?:\d+\.?\d*|\.\d+))\s*`;
const NUMERIC_POINT = new RegExp(`^${NUMBER},${NUMBER}$`);
const NAMED_POINT = /^\s*([A-Za-z_][A-Za-z0-9_\- ]*?)\s*(?:\.\s*(?:[A-Za-z ]+|\d+(?:\.\d+)?))?\s*$/;
const RELATIVE = /^(?:above|below|left|right)(?:\s+(?:left|right))?\s*(?:=.*\bof\b|\s+of\s*=)/s;

/** A fault that ends the reading. */
class Fault {
  constructor(
    readonly at: number,
    readonly what: string,
  ) {}
}

/** Whether a node's options place it relative to another node. */
export function placesRelatively(options: string): boolean {
  return splitOptions(options).some(({ text }) => RELATIVE.test(text.trim()));
}

/** A valid node name, as the report and generated names need it. */
export function isNodeName(name: string): boolean {
  return NAME.test(name);
}

export function pointOf(inner: string): { x: number; y: number } | null {
  const match = NUMERIC_POINT.exec(inner);
  return match ? { x: Number(match[1]), y: Number(match[2]) } : null;
}

export function read(source: string): Picture {
  const picture: Picture = {
    source,
    bodyFrom: 0,
    bodyTo: 0,
    nodes: [],
    edges: [],
    statements: [],
    editable: false,
    reason: null,
  };
  const begin = source.indexOf(BEGIN);
  const end = source.lastIndexOf(END);
  if (begin < 0 || end < begin + BEGIN.length) {
    picture.reason = "the picture isn't closed";
    return picture;
  }
  let bodyFrom = begin + BEGIN.length;
  const afterBegin = skipFiller(source, bodyFrom, end);
  if (source[afterBegin] === "[") {
    const close = closingOf(source, afterBegin, end);
    if (close < 0) {
      picture.reason = "the picture options aren't closed";
      return picture;
    }
    bodyFrom = close + 1;
  }
  picture.bodyFrom = bodyFrom;
  picture.bodyTo = end;
  const lineOf = lineNumbers(source);
  const reader = new BodyReader(source, end, picture, lineOf);
  try {
    reader.readAll(bodyFrom);
  } catch (fault) {
    if (!(fault instanceof Fault)) throw fault;
    picture.edges = [];
    picture.reason = `line ${lineOf(fault.at)} uses ${fault.what}`;
    return picture;
  }
  const names = new Set(picture.nodes.map((node) => node.name).filter((name) => name !== null));
  for (const edge of picture.edges) {
    const missing = [edge.from, edge.to].find(({ node }) => node !== null && !names.has(node));
    if (missing) {
      picture.reason = `line ${edge.line} refers to ${missing.node}, which isn't a node in this picture`;
      return picture;
    }
  }
  picture.editable = true;
  return picture;
}

class BodyReader {
  #unnamed = 0;

  constructor(
    readonly text: string,
    readonly end: number,
    readonly picture: Picture,
    readonly lineOf: (position: number) => number,
  ) {}

  readAll(from: number): void {
    let at = skipFiller(this.text, from, this.end);
    while (at < this.end) {
      if (this.text[at] !== "\\") throw new Fault(at, "text outside a command");
      at = skipFiller(this.text, this.#statement(at), this.end);
    }
  }

  /** Reads the statement at `from` and answers where it ends. */
  #statement(from: number): number {
    const name = commandName(this.text, from);
    const nameEnd = from + 1 + name.length;
    if (name === "tikzset" || name === "tikzstyle") return this.#style(from, name, nameEnd);
    const semicolon = this.#semicolon(nameEnd);
    if (semicolon < 0) throw new Fault(from, `\\${name} without a closing semicolon`);
    const statement: Statement = {
      from,
      to: semicolon + 1,
      command: name,
      options: null,
      optionsInsert: nameEnd,
      parts: [],
      ops: [],
    };
    const index = this.picture.statements.length;
    if (name === "node" || name === "coordinate") this.#node(statement, index, semicolon);
    else if (name === "draw" || name === "path") this.#path(statement, index, semicolon);
    else throw new Fault(from, name ? `\\${name}` : "an unsupported command");
    this.picture.statements.push(statement);
    return semicolon + 1;
  }

  #style(from: number, name: string, nameEnd: number): number {
    let at = skipFiller(this.text, nameEnd, this.end);
    if (this.text[at] !== "{") throw new Fault(from, `\\${name} without a style`);
    at = this.#close(at) + 1;
    if (name === "tikzstyle") {
      at = skipFiller(this.text, at, this.end);
      if (this.text[at] === "=") at = skipFiller(this.text, at + 1, this.end);
      if (this.text[at] !== "[") throw new Fault(from, "\\tikzstyle without options");
      at = this.#close(at) + 1;
    }
    const after = skipFiller(this.text, at, this.end);
    const to = this.text[after] === ";" ? after + 1 : at;
    const statement = { from, to, command: name, options: null, optionsInsert: nameEnd };
    this.picture.statements.push({ ...statement, parts: [], ops: [] });
    return to;
  }

  #node(statement: Statement, index: number, semicolon: number): void {
    const { text } = this;
    const kind: NodeKind = statement.command === "node" ? "node" : "coordinate";
    let name: string | null = null;
    let at: Range | null = null;
    let point: { x: number; y: number } | null = { x: 0, y: 0 };
    let textSpan: Range | null = null;
    let position = skipFiller(text, statement.optionsInsert, semicolon);
    while (position < semicolon) {
      const char = text[position];
      if (textSpan) throw new Fault(position, "a path after a node");
      if (char === "[" && !statement.options) {
        const close = this.#close(position);
        statement.options = { from: position + 1, to: close };
        position = close + 1;
      } else if (char === "(" && name === null) {
        const close = this.#close(position);
        name = text.slice(position + 1, close).trim();
        if (!NAME.test(name)) throw new Fault(position, "an unusual node name");
        position = close + 1;
      } else if (wordAt(text, position) === "at" && !at) {
        const open = skipFiller(text, position + 2, semicolon);
        if (text[open] !== "(") throw new Fault(position, "at without a coordinate");
        const close = this.#close(open);
        at = { from: open, to: close + 1 };
        point = pointOf(text.slice(open + 1, close));
        position = close + 1;
      } else if (char === "{" && kind === "node") {
        const close = this.#close(position);
        textSpan = { from: position + 1, to: close };
        position = close + 1;
      } else {
        const word = wordAt(text, position) || text[position];
        throw new Fault(position, `${word} in a ${kind}`);
      }
      position = skipFiller(text, position, semicolon);
    }
    if (kind === "node" && !textSpan) throw new Fault(statement.from, "a node without text");
    const options = statement.options;
    const relative = options ? placesRelatively(text.slice(options.from, options.to)) : false;
    this.picture.nodes.push({
      id: name ?? `orvu-n${++this.#unnamed}`,
      name,
      kind,
      statement: index,
      x: point?.x ?? null,
      y: point?.y ?? null,
      at,
      insertAt: textSpan ? textSpan.from - 1 : semicolon,
      nameInsert: statement.optionsInsert,
      text: textSpan ? text.slice(textSpan.from, textSpan.to) : "",
      textSpan,
      options,
      movable: point !== null && !relative,
      line: this.lineOf(statement.from),
    });
  }

  #path(statement: Statement, index: number, semicolon: number): void {
    const { text } = this;
    let position = skipFiller(text, statement.optionsInsert, semicolon);
    if (text[position] === "[") {
      const close = this.#close(position);
      statement.options = { from: position + 1, to: close };
      position = skipFiller(text, close + 1, semicolon);
    }
    let current: Endpoint | null = null;
    let pending:
      (Omit<TikzEdge, "id" | "index" | "from" | "to" | "op"> & { start: number }) | null = null;
    const edges: TikzEdge[] = [];
    while (position < semicolon) {
      const char = text[position];
      const two = text.slice(position, position + 2);
      const word = wordAt(text, position);
      if (char === "(") {
        const close = this.#close(position);
        const point = endpointOf(text, position, close);
        if (!point) throw new Fault(position, `the coordinate ${text.slice(position, close + 1)}`);
        if (pending && current) {
          const { start, ...kept } = pending;
          const edge: TikzEdge = {
            ...kept,
            id: `e${index}.${edges.length}`,
            index: edges.length,
            from: current,
            to: point,
            op: { from: start, to: skipBack(text, position) },
          };
          statement.parts.push({
            kind: "op",
            span: edge.op,
            connector: edge.connector,
            edge: edges.length,
          });
          statement.ops.push(edges.length);
          edges.push(edge);
          if (pending.connector !== "edge") current = point;
          pending = null;
        } else current = point;
        statement.parts.push({ kind: "point", span: point.span });
        position = close + 1;
      } else if (two === "--" || two === "-|" || two === "|-" || word === "to" || word === "edge") {
        const connector = (word === "to" || word === "edge" ? word : two) as Connector;
        if (!current || pending) throw new Fault(position, connector);
        let after = position + connector.length;
        let options: Range | null = null;
        const open = skipFiller(text, after, semicolon);
        if ((word === "to" || word === "edge") && text[open] === "[") {
          const close = this.#close(open);
          options = { from: open + 1, to: close };
          after = close + 1;
        }
        pending = {
          statement: index,
          connector,
          options,
          label: null,
          labelInsert: after,
          line: this.lineOf(position),
          start: position,
        };
        position = after;
      } else if (word === "node") {
        if (!pending || pending.label) throw new Fault(position, "a node inside a path");
        let after = skipFiller(text, position + 4, semicolon);
        if (text[after] === "[") after = skipFiller(text, this.#close(after) + 1, semicolon);
        if (text[after] !== "{") throw new Fault(position, "a label without text");
        const close = this.#close(after);
        const textSpan = { from: after + 1, to: close };
        pending.label = {
          text: text.slice(textSpan.from, textSpan.to),
          span: { from: position, to: close + 1 },
          textSpan,
        };
        position = close + 1;
      } else throw new Fault(position, word || text[position]);
      position = skipFiller(text, position, semicolon);
    }
    if (pending) throw new Fault(pending.start, `${pending.connector} without an end point`);
    this.picture.edges.push(...edges);
  }

  #semicolon(from: number): number {
    let at = from;
    while (at < this.end) {
      at = skipFiller(this.text, at, this.end);
      const char = this.text[at];
      if (char === ";") return at;
      if (char === "{" || char === "[" || char === "(") at = this.#close(at) + 1;
      else if (char === "\\") at += 2;
      else at++;
    }
    return -1;
  }

  #close(open: number): number {
    const close = closingOf(this.text, open, this.end);
    if (close < 0) throw new Fault(open, `an unclosed ${this.text[open]}`);
    return close;
  }
}

function commandName(text: string, backslash: number): string {
  const match = /^[A-Za-z@]+/.exec(text.slice(backslash + 1, backslash + 40));
  return match ? match[0] : "";
}

function skipBack(text: string, position: number): number {
  let at = position;
  while (at > 0 && /\s/.test(text[at - 1])) at--;
  return at;
}

function endpointOf(text: string, open: number, close: number): Endpoint | null {
  const inner = text.slice(open + 1, close);
  const span = { from: open, to: close + 1 };
  const point = pointOf(inner);
  if (point) return { node: null, ...point, span };
  const named = NAMED_POINT.exec(inner);
  return named ? { node: named[1], x: null, y: null, span } : null;
}
