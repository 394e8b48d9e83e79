import { readGeneratedRegions } from "../generated-regions";
import { nameSet } from "../scan/characters";
import { blankRanges, mergeRanges, type Range, rangeAt } from "../scan/ranges";
import { Scanner } from "../scan/scanner";
import { findInert, type Verbatim } from "../scan/verbatim";
import { unstarred } from "../syntax/nodes";
import { type Block, blockFamily, type BlockItem } from "./block";
import { CONDITIONAL_KEYWORDS, CONDITIONAL_OPENERS, ConditionalReader } from "./conditional-blocks";
import { readEnvironmentBlock, readTabularBlock } from "./environment-blocks";
import { readAcronymItems, readGlossaryItem, readListItems, readReferenceItems } from "./items";
import { readCommentRuns, readGlossaryRuns } from "./line-runs";
import { matchConditions } from "../scan/conditionals";
import { SCAFFOLD_COMMANDS, ScaffoldReader } from "./scaffolds";
import { BEGIN_DOCUMENT, type Construct, readStructure } from "./structure";
import { readVerbatimBlock } from "./verbatim-blocks";

const COMMANDS = [
  ...SCAFFOLD_COMMANDS,
  ...CONDITIONAL_OPENERS,
  ...CONDITIONAL_KEYWORDS,
  ...nameSet("caption includegraphics item bibitem acro nomenclature"),
];

const TABULARS = nameSet("tabular tabular* tabularx tabulary longtable");
const MATRICES = nameSet("array matrix pmatrix bmatrix cases");

/** What surrounds the constructs being walked. */
interface Surroundings {
  /** The enclosing blocks, layouts aside. */
  blocks: readonly Block[];
  /** In a formula, grid or picture, whose lines cannot be folded away. */
  rigid: boolean;
}

function isRigid(name: string): boolean {
  const family = blockFamily(name);
  return family === "math" || family === "diagram" || TABULARS.has(name);
}

/** Collects the blocks that constructs make, and notes what the runs of lines need to know. */
class BlockWalk {
  readonly blocks: Block[] = [];
  readonly rigid: Range[] = [];
  readonly glossary: BlockItem[] = [];
  documentFrom: number | null = null;

  private readonly scaffolds: ScaffoldReader;
  private readonly conditionals: ConditionalReader;
  private readonly generated: Range[];
  private scaffoldsTo = -1;

  constructor(
    private readonly scanner: Scanner,
    whole?: Whole,
  ) {
    this.scaffolds = new ScaffoldReader(scanner, whole?.titleOf);
    this.conditionals = new ConditionalReader(scanner);
    this.generated = whole?.generated ?? mergeRanges(readGeneratedRegions(scanner.text));
  }

  walk(nodes: readonly Construct[], around: Surroundings): void {
    for (const node of nodes) {
      if (node.kind === "group") this.walk(node.children, around);
      else if (node.kind === "environment") this.environment(node, around);
      else if (node.kind === "verbatim") this.add(readVerbatimBlock(this.scanner.text, node));
      else this.command(node, nodes, around);
    }
  }

  private add(block: Block | null): void {
    if (block) this.blocks.push(block);
  }

  private environment(node: Construct, around: Surroundings): void {
    const block = this.environmentBlock(node, around);
    const rigid = isRigid(node.name);
    if (rigid) this.rigid.push(node);
    if (block) {
      block.items = this.itemsOf(node, block, around);
      this.add(block);
      const { family, simple } = block;
      if (family === "math" || family === "diagram" || (family === "figure" && simple)) return;
    }
    this.walk(node.children, {
      blocks: block && block.family !== "layout" ? [...around.blocks, block] : around.blocks,
      rigid: around.rigid || rigid || MATRICES.has(unstarred(node.name)),
    });
  }

  private environmentBlock(node: Construct, { blocks }: Surroundings): Block | null {
    if (!TABULARS.has(node.name)) return readEnvironmentBlock(this.scanner, node);
    const inTable = blocks.some((outer) => outer.family === "table");
    return inTable ? null : readTabularBlock(this.scanner, node);
  }

  private itemsOf(node: Construct, block: Block, { blocks }: Surroundings): BlockItem[] {
    if (block.family === "references") return readReferenceItems(this.scanner, node, block);
    if (block.family === "acronym") return readAcronymItems(this.scanner, node);
    if (block.family !== "list") return block.items;
    const level = blocks.filter((outer) => outer.name === block.name).length;
    return readListItems(this.scanner, node, block, level);
  }

  private command(node: Construct, siblings: readonly Construct[], around: Surroundings): void {
    if (node.name === BEGIN_DOCUMENT) this.documentFrom ??= node.from;
    if (node.name === "nomenclature") {
      const entry = readGlossaryItem(this.scanner, node);
      if (entry) this.glossary.push(entry);
    } else if (CONDITIONAL_OPENERS.includes(node.name)) {
      if (!around.rigid) this.add(this.conditionals.read(node, siblings));
    } else if (around.blocks.length === 0) this.scaffold(node);
  }

  private scaffold(node: Construct): void {
    if (node.from < this.scaffoldsTo || rangeAt(this.generated, node.from)) return;
    const block = this.scaffolds.read(node);
    this.add(block);
    this.scaffoldsTo = block?.to ?? this.scaffoldsTo;
  }
}

/**
 * Sorts the blocks and tells each its place among the others. Those of `shared`, which an earlier
 * answer holds too, are copied rather than changed.
 */
export function arrange(blocks: Block[], shared?: ReadonlySet<Block>): Block[] {
  blocks.sort((a, b) => a.from - b.from || b.to - a.to);
  const enclosing: number[] = [];
  const seen = new Map<string, number>();
  blocks.forEach((block, index) => {
    while (enclosing.length > 0 && blocks[enclosing[enclosing.length - 1]].to < block.to) {
      enclosing.pop();
    }
    const parent = enclosing.at(-1) ?? -1;
    const outer = parent < 0 ? null : blocks[parent];
    const flat = outer?.family === "layout" || outer?.family === "conditional";
    const depth = outer ? outer.depth + (flat ? 0 : 1) : 0;
    const listLevel = (outer?.listLevel ?? 0) + (block.family === "list" ? 1 : 0);
    const ordinal = seen.get(block.base) ?? 0;
    seen.set(block.base, ordinal + 1);
    const same =
      block.parent === parent &&
      block.depth === depth &&
      block.listLevel === listLevel &&
      block.ordinal === ordinal;
    if (!same) {
      const placed = shared?.has(block) ? { ...block } : block;
      Object.assign(placed, { parent, depth, listLevel, ordinal });
      blocks[index] = placed;
    }
    if (block.family !== "scaffold") enclosing.push(index);
  });
  return blocks;
}

const isVerbatim = (inert: Range | Verbatim): inert is Verbatim => "name" in inert;

/** What a stretch of text holds, before the runs of lines are found and the blocks put in order. */
export interface Stretch {
  /** The blocks of constructs, by their start. */
  blocks: Block[];
  glossary: BlockItem[];
  /** The first `\begin{document}`. */
  documentFrom: number | null;
  /** The comments, and the stretches in which their lines make no run. */
  comments: Range[];
  rigid: Range[];
  /**
   * For a part: nothing is left open at its end, so that the text after it reads the same as it
   * would alone.
   */
  settled: boolean;
}

/** What a part of a longer text takes from the whole. */
export interface Whole {
  /** The arguments of a title scaffold. */
  titleOf: () => string[];
  /** The generated regions, by their positions in the part. */
  generated: Range[];
  /** Whether the whole goes on after the part with a blank line. */
  paragraphFollows?: boolean;
}

/** Reads the constructs of `text`, which may be a part of a longer one. */
export function readStretch(text: string, whole?: Whole): Stretch {
  const inert = findInert(text);
  const scanner = new Scanner(text, { code: blankRanges(text, inert) });
  const found = new BlockWalk(scanner, whole);
  let settled = false;
  const verbatim = inert.filter(isVerbatim);
  const structure = readStructure(
    scanner,
    verbatim,
    COMMANDS,
    (yes) => (settled = yes),
    whole?.paragraphFollows,
  );
  found.walk(structure, { blocks: [], rigid: false });
  const last = inert.at(-1);
  if (settled && whole) {
    let conditions = 0;
    matchConditions(scanner, (count) => (conditions = count));
    settled = conditions === 0 && !scanner.leavesGroupsOpen() && (last?.to ?? 0) < text.length;
  }
  return {
    blocks: found.blocks,
    glossary: found.glossary,
    documentFrom: found.documentFrom,
    comments: inert.filter((range) => !isVerbatim(range)),
    rigid: found.rigid,
    settled,
  };
}

/** The runs of comment lines of a stretch, none of which lie before `documentFrom`. */
export function commentRuns(text: string, stretch: Stretch, documentFrom: number): Block[] {
  const withoutRuns = mergeRanges([{ from: 0, to: documentFrom }, ...stretch.rigid]);
  return readCommentRuns(
    text,
    stretch.comments.filter((range) => !rangeAt(withoutRuns, range.from)),
  );
}

/** The blocks of a text in document order, each before those it holds. */
export function readBlocks(text: string): Block[] {
  const stretch = readStretch(text);
  return arrange([
    ...stretch.blocks,
    ...commentRuns(text, stretch, stretch.documentFrom ?? 0),
    ...readGlossaryRuns(text, stretch.glossary),
  ]);
}
