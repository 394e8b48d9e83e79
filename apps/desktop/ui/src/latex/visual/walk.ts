import type { SyntaxNode, Tree } from "@lezer/common";
import { readGeneratedRegions } from "../generated-regions";
import type { Aliases, Definitions } from "../readers/definitions";
import { reviewMarks } from "../review-marks";
import { BoundedCache } from "../scan/bounded-cache";
import { expandMacros } from "../scan/expansion";
import { plainText } from "../scan/plain-text";
import { firstRangeAfter, mergeRanges, rangeAt, type Range } from "../scan/ranges";
import type { NodeView } from "../syntax/nodes";
import { parseFlat, parseLatex } from "../syntax/parser";
import { fragmentNodes } from "./fragment-nodes";
import { textNode, type RenderNode, type VisualItem } from "./items";
import { Traversal } from "./traversal";
import { Walker, type WalkPlace } from "./walker";

export interface WalkOptions {
  /** The text's syntax tree, when the caller has it. */
  tree?: Tree;
  /** The stretches that other extensions draw. */
  spans?: readonly Range[];
  /** Whether another extension draws this display formula or formula environment. */
  claim?: (node: SyntaxNode) => boolean;
  /** When given, only the items that lie wholly inside one of these ranges are answered. */
  scope?: readonly Range[] | null;
  definitions?: Definitions | null;
  /** The names that a `\let` gave other commands before the text. */
  aliases?: Aliases | null;
  /** 0 for a document, higher for a fragment. */
  depth?: number;
  /** The file of the text. */
  path?: string;
  /** The footnotes that the document has before this file's text: its numbers go on from there. */
  footnotesBefore?: number;
  /**
   * When given, a document's walk ends at the first paragraph that starts here or after, where
   * its state is known as exactly as a whole walk's, and a later walk can take it up.
   */
  until?: number;
}

/** The parts of a style item that lie outside the sorted `spans`. */
function cutAround(item: VisualItem, spans: readonly Range[]): VisualItem[] {
  const parts: VisualItem[] = [];
  let { from } = item;
  for (
    let index = firstRangeAfter(spans, from);
    index < spans.length && spans[index].from < item.to;
    index++
  ) {
    parts.push({ ...item, from, to: spans[index].from });
    from = spans[index].to;
  }
  return [...parts, { ...item, from }].filter((part) => part.from < part.to);
}

/** A walk of a document, kept so that a walk of a later version can take up what still holds. */
export interface WalkRecord {
  readonly text: string;
  /** The items as the walker made them, before they were cut around the spans. */
  readonly made: readonly VisualItem[];
  /** The stretches that other extensions draw: those given, and those that the walk met. */
  readonly given: readonly Range[];
  readonly foreign: readonly Range[];
  readonly places: readonly WalkPlace[];
  /** The walker, for the readings of the whole text that the items were made from. */
  readonly walker: Walker;
  /** The items hold for the text up to here, where the syntax tree ended. */
  readonly reached: number;
  /** The items, in order. */
  readonly items: VisualItem[];
  /**
   * Whether the walk took the items on from an earlier one at the first paragraph past the edits,
   * and so holds all that the earlier walks knew of the text after them.
   */
  readonly metAgain?: boolean;
}

/** The walker of `text`, and the stretches that other extensions draw in it. */
export function startWalk(text: string, options: WalkOptions): { walker: Walker; given: Range[] } {
  const { definitions = null, depth = 0 } = options;
  const walker: Walker = new Walker(
    text,
    definitions,
    depth,
    (latex) => renderFragment(latex, walker.definitions, depth, walker.aliases),
    options.path,
  );
  walker.aliases = options.aliases ?? null;
  walker.footnotes = options.footnotesBefore ?? 0;
  // Only a document has other extensions; in a fragment a review mark reads as its text.
  const own = depth === 0 ? [...readGeneratedRegions(text), ...reviewMarks(text, walker.far)] : [];
  return { walker, given: mergeRanges([...(options.spans ?? []), ...own]) };
}

/** The items of a walk, in order: those outside the spans, and the parts of style items there. */
export function finishWalk(
  walker: Walker,
  made: VisualItem[],
  spanned: readonly Range[],
  scope?: readonly Range[] | null,
): VisualItem[] {
  const spans = mergeRanges([...spanned]);
  // Without stretches to leave out, only empty style items would go, and most walks make none.
  // Items are of many kinds, and reading one field of each costs as much as the walk of a node.
  const items =
    spans.length === 0 && (walker.styles === 0 || made.every(isNotEmptyStyle))
      ? made
      : outside(made, spans);
  const kept = scope
    ? items.filter((item) => scope.some(({ from, to }) => from <= item.from && item.to <= to))
    : items;
  // The walk makes most items in order already, and a check costs less than a sort. The walker
  // knows the order of its own items, which are of too many kinds to be read fast here.
  const ordered =
    made === walker.items && walker.styles === 0
      ? walker.inOrder
      : kept.every((item, index) => index === 0 || byPlace(kept[index - 1], item) <= 0);
  if (ordered) return kept;
  // A later walk takes up the made items by their order, so they are sorted apart.
  return (kept === made ? [...kept] : kept).sort(byPlace);
}

/** The visual items of a text, by their start, and of two with one start the longer first. */
export function walkText(text: string, options: WalkOptions = {}): VisualItem[] {
  if (options.scope?.length === 0) return [];
  return walkRecorded(text, options).items;
}

/** A walk of `text`, with what a later walk needs to take it up. */
export function walkRecorded(text: string, options: WalkOptions = {}): WalkRecord {
  const { claim } = options;
  const { walker, given } = startWalk(text, options);
  // A claim asks about the nodes of a syntax tree; without one, the walk needs none.
  const tree = options.tree ?? (claim && parseLatex(text));
  const course = { from: 0, endsAt: endsBy(options) };
  const traversal = tree
    ? walkTree(new Traversal(walker, given, claim ?? (() => false), course), tree)
    : walkFlat(new Traversal(walker, given, () => false, course), text);
  const { foreign, places, endedAt } = traversal;
  const made = walker.items;
  return {
    text,
    made,
    given,
    foreign,
    places,
    walker,
    reached: endedAt?.position ?? (tree ? Math.min(tree.length, text.length) : text.length),
    items: finishWalk(walker, made, [...given, ...foreign], options.scope),
  };
}

/** Whether a walk with `options` ends at `place`, as far as it was asked to go. */
export function endsBy({
  until,
  depth = 0,
}: WalkOptions): ((place: WalkPlace) => boolean) | undefined {
  return until === undefined || depth !== 0 ? undefined : (place) => place.position >= until;
}

function isNotEmptyStyle(item: VisualItem): boolean {
  return item.kind !== "style" || item.from < item.to;
}

/** The items, and the parts of style items, that lie outside the sorted `spans`. */
function outside(walked: VisualItem[], spans: readonly Range[]): VisualItem[] {
  const items: VisualItem[] = [];
  for (const item of walked) {
    if (item.kind === "style") cutAround(item, spans).forEach((part) => items.push(part));
    else if (spans.length === 0 || (rangeAt(spans, item.from)?.to ?? -1) < item.to)
      items.push(item);
  }
  return items;
}

/** Walks an editor's tree. */
function walkTree(traversal: Traversal<SyntaxNode>, tree: Tree): Traversal<SyntaxNode> {
  traversal.walk(tree.cursor());
  return traversal;
}

/** Parses a text and walks its nodes without making a syntax tree of them. */
function walkFlat(traversal: Traversal<NodeView>, text: string): Traversal<NodeView> {
  const { tree, release } = parseFlat(text);
  const cursor = tree.cursor();
  traversal.walk(cursor);
  release();
  lastFlatWalk.objects = [traversal, cursor, tree.topNode];
  return traversal;
}

/**
 * What the last walk over a parse's records worked with, held until the next, so that a full
 * collection in between keeps the engine's compiled code of the walk (see `parseFlat`).
 */
const lastFlatWalk: { objects: unknown[] } = { objects: [] };

export function byPlace(a: VisualItem, b: VisualItem): number {
  return a.from - b.from || b.to - a.to;
}

const DEEPEST_FRAGMENT = 3;
const CACHED_FRAGMENTS = 400;
const NO_DEFINITIONS: Definitions = new Map();
type ByDepth = BoundedCache<string, RenderNode[]>[];
const caches = new WeakMap<Definitions, ByDepth>();
const aliasedCaches = new WeakMap<Aliases, WeakMap<Definitions, ByDepth>>();

function cacheFor(
  definitions: Definitions,
  depth: number,
  aliases: Aliases | null,
): BoundedCache<string, RenderNode[]> {
  let known = caches;
  if (aliases) {
    known = aliasedCaches.get(aliases) ?? new WeakMap();
    aliasedCaches.set(aliases, known);
  }
  const byDepth = known.get(definitions) ?? [];
  known.set(definitions, byDepth);
  return (byDepth[depth] ??= new BoundedCache(CACHED_FRAGMENTS));
}

/**
 * The render nodes of a short LaTeX text, such as a macro's value, where `definitions` and the
 * names that `aliases` gave hold. They are shared: don't change them.
 */
export function renderFragment(
  text: string,
  definitions: Definitions | null = null,
  depth = 0,
  aliases: Aliases | null = null,
): RenderNode[] {
  if (text === "") return [];
  if (depth > DEEPEST_FRAGMENT) return [textNode(plainText(text))];
  return cacheFor(definitions ?? NO_DEFINITIONS, depth, aliases).remember(text, () => {
    const expanded = expandMacros(text, definitions);
    return fragmentNodes(expanded, walkText(expanded, { definitions, aliases, depth: depth + 1 }));
  });
}
