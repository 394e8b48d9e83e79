import type { Range } from "../scan/ranges";
import type { Argument } from "../scan/scanner";
import { unstarred } from "../syntax/nodes";
import environments from "./environments.json";

export type BlockFamily =
  | "math"
  | "list"
  | "figure"
  | "table"
  | "theorem"
  | "quote"
  | "center"
  | "abstract"
  | "diagram"
  | "references"
  | "code"
  | "algorithm"
  | "columns"
  | "layout"
  | "acronym"
  | "comment"
  | "conditional"
  | "scaffold";

export type ScaffoldKind =
  | "title"
  | "contents"
  | "figures"
  | "tables"
  | "listings"
  | "symbols"
  | "pagebreak"
  | "appendix"
  | "bibliography"
  | "include"
  | "label"
  | "pdf"
  | "begin-document"
  | "end-document";

/** The content of an argument: the range leaves out its brackets or braces, as the text does. */
export interface Span extends Range {
  text: string;
}

export interface BlockItem {
  /** The start of the item's line. */
  line: number;
  /** The start of the item's text. */
  content: number;
  /** The `[…]` of an item, the short form of an acronym, or a symbol. */
  term: Span | null;
  marker: string;
  /** The key of a reference, or what an acronym or symbol means. */
  key: Span | null;
}

/** A branch of a conditional. `from` and `to` span its lines; both are -1 when it has none. */
export interface Branch extends Range {
  case: number | "else";
  /** The start and the end of the line that opens the branch. */
  keyword: number;
  keywordTo: number;
  /** Whether it holds nothing but comments and white space. */
  blank: boolean;
}

export interface Graphic {
  file: Span;
  options: Span | null;
  /** Where `\includegraphics` starts. */
  command: number;
}

/**
 * Whole lines of a document that the rich modes draw as one thing: a head, a body and a foot.
 * A block that is all body has its head positions at `from` and its foot positions at `to`.
 */
export interface Block extends Range {
  family: BlockFamily;
  /** The environment or delimiter as written, or the kind of a run, conditional or scaffold. */
  name: string;
  /** The name without its star; `equation` for display math. */
  base: string;
  /** The end of the first line and the start of the last. */
  beginTo: number;
  endFrom: number;
  /** Head and foot also take the label and caption lines next to the first and last line. */
  headTo: number;
  footFrom: number;
  bodyFrom: number;
  bodyTo: number;
  /** The `[…]` of the first line, or the number of columns. */
  option: Span | null;
  label: Span | null;
  caption: Span | null;
  graphic: Graphic | null;
  /** A figure of one graphic and its caption, a tabular outside a float, a comment or a scaffold. */
  simple: boolean;
  /** The index of the innermost enclosing block, or -1. */
  parent: number;
  /** How many blocks enclose it, layouts and conditionals aside. */
  depth: number;
  /** How many lists it lies in; a list counts itself. */
  listLevel: number;
  /** How many blocks of the same `base` come before it. */
  ordinal: number;
  items: BlockItem[];
  /** The formula of a math block, ready for the typesetter. */
  math: string | null;
  scaffold: ScaffoldKind | null;
  /**
   * Of a scaffold, its command's arguments; of a comment, its number of lines; of code, the
   * language and "numbers" or ""; of a conditional, the macro and then its relation and value.
   */
  args: string[];
  /** `from`, except that a heading's label is anchored at the end of the heading's line. */
  anchor: number;
  branches: Branch[];
}

interface EnvironmentKind {
  family: BlockFamily;
  title: string;
  starred?: boolean;
}

const KINDS = new Map(Object.entries(environments as Record<string, EnvironmentKind>));
const OTHER_TITLES = new Map([
  ["nomenclature", "Symbols"],
  ["comment", "Commented out"],
]);

export function isDisplayDelimiter(name: string): boolean {
  return name === "\\[" || name === "$$";
}

function baseOf(name: string): string {
  return isDisplayDelimiter(name) ? "equation" : unstarred(name);
}

/** The family of the environment `name`; null when it makes no block. */
export function blockFamily(name: string): BlockFamily | null {
  const kind = KINDS.get(baseOf(name));
  return kind && (kind.starred || !name.endsWith("*")) ? kind.family : null;
}

export function blockTitle(name: string): string {
  return KINDS.get(baseOf(name))?.title ?? OTHER_TITLES.get(name) ?? name;
}

export function isNumbered(name: string): boolean {
  return !name.endsWith("*") && !isDisplayDelimiter(name);
}

export function spanOf(argument: Argument | null | undefined): Span | null {
  return argument
    ? { from: argument.contentFrom, to: argument.contentTo, text: argument.text }
    : null;
}

/** A top-level block over `lines` that is all body and carries nothing yet. */
export function newBlock(family: BlockFamily, name: string, { from, to }: Range): Block {
  return {
    family,
    name,
    base: baseOf(name),
    from,
    to,
    beginTo: from,
    endFrom: to,
    headTo: from,
    footFrom: to,
    bodyFrom: from,
    bodyTo: to,
    option: null,
    label: null,
    caption: null,
    graphic: null,
    simple: false,
    parent: -1,
    depth: 0,
    listLevel: 0,
    ordinal: 0,
    items: [],
    math: null,
    scaffold: null,
    args: [],
    anchor: from,
    branches: [],
  };
}

/** Makes the lines of `body` the block's body, and all around them its head and foot. */
export function setBody(block: Block, body: Range): void {
  block.headTo = body.from - 1;
  block.bodyFrom = body.from;
  block.bodyTo = body.to;
  block.footFrom = body.to + 1;
}

/** A block with a first and a last line of markup; null when no line lies between them. */
export function framedBlock(
  family: BlockFamily,
  name: string,
  first: Range,
  last: Range,
): Block | null {
  if (last.from <= first.to + 1) return null;
  const block = newBlock(family, name, { from: first.from, to: last.to });
  block.beginTo = first.to;
  block.endFrom = last.from;
  setBody(block, { from: first.to + 1, to: last.from - 1 });
  return block;
}

const sameSpan = (a: Span | null, b: Span | null): boolean =>
  a === b || (a !== null && b !== null && a.from === b.from && a.to === b.to && a.text === b.text);

const sameItem = (a: BlockItem, b: BlockItem): boolean =>
  a.line === b.line &&
  a.content === b.content &&
  a.marker === b.marker &&
  sameSpan(a.term, b.term) &&
  sameSpan(a.key, b.key);

const sameBranch = (a: Branch, b: Branch): boolean =>
  a.case === b.case &&
  a.keyword === b.keyword &&
  a.keywordTo === b.keywordTo &&
  a.from === b.from &&
  a.to === b.to &&
  a.blank === b.blank;

const sameGraphic = (a: Graphic | null, b: Graphic | null): boolean =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.command === b.command &&
    sameSpan(a.file, b.file) &&
    sameSpan(a.options, b.options));

function sameList<T>(a: readonly T[], b: readonly T[], same: (a: T, b: T) => boolean): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index++) if (!same(a[index], b[index])) return false;
  return true;
}

/**
 * Whether two blocks hold the same data, as `sameValue` would answer for them at a fraction of
 * its cost: an edit compares every block after it.
 */
export function sameBlock(a: Block, b: Block): boolean {
  return (
    a === b ||
    (a.from === b.from &&
      a.to === b.to &&
      a.family === b.family &&
      a.name === b.name &&
      a.base === b.base &&
      a.beginTo === b.beginTo &&
      a.endFrom === b.endFrom &&
      a.headTo === b.headTo &&
      a.footFrom === b.footFrom &&
      a.bodyFrom === b.bodyFrom &&
      a.bodyTo === b.bodyTo &&
      a.simple === b.simple &&
      a.parent === b.parent &&
      a.depth === b.depth &&
      a.listLevel === b.listLevel &&
      a.ordinal === b.ordinal &&
      a.math === b.math &&
      a.scaffold === b.scaffold &&
      a.anchor === b.anchor &&
      sameSpan(a.option, b.option) &&
      sameSpan(a.label, b.label) &&
      sameSpan(a.caption, b.caption) &&
      sameGraphic(a.graphic, b.graphic) &&
      sameList(a.args, b.args, (x, y) => x === y) &&
      sameList(a.items, b.items, sameItem) &&
      sameList(a.branches, b.branches, sameBranch))
  );
}
