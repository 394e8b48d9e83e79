import { Tree, type BufferCursor, type NodeSet, type TreeFragment } from "@lezer/common";
import { FlatTree } from "./flat-tree";
import { CHUNK_ID, NODE_IDS } from "./nodes";

/** Where a node starts, in the text and in the builder's buffer. */
export interface Mark {
  from: number;
  index: number;
}

/** The size that marks a buffer record as standing for a finished tree. */
const REUSED = -1;
const FIRST_CAPACITY = 4096;

/**
 * The buffer of a finished parse, for the next one: a long text's records fill several megabytes,
 * which the parse would otherwise grow anew by doubling. A parse that stops unfinished keeps its own.
 */
const spareBuffers: Int32Array[] = [];
const LARGEST_SPARE = 1 << 22;

/** Keeps `buffer` for the next parse, when it is the first spare and not too large. */
function spare(buffer: Int32Array): boolean {
  if (buffer.length > LARGEST_SPARE || spareBuffers.length > 0) return false;
  spareBuffers.push(buffer);
  return true;
}

/** Reads a stretch of the builder's buffer from its end, as `Tree.build` does. */
class StretchCursor implements BufferCursor {
  constructor(
    private readonly buffer: Int32Array,
    private readonly base: number,
    private index: number,
  ) {}

  get pos(): number {
    return this.index - this.base;
  }
  get id(): number {
    return this.buffer[this.index - 4];
  }
  get start(): number {
    return this.buffer[this.index - 3];
  }
  get end(): number {
    return this.buffer[this.index - 2];
  }
  get size(): number {
    return this.buffer[this.index - 1];
  }
  next(): void {
    this.index -= 4;
  }
  fork(): BufferCursor {
    return new StretchCursor(this.buffer, this.base, this.index);
  }
}

/**
 * Collects nodes children first, in the flat form that `Tree.build` takes. The records live in
 * one typed array that doubles when full, since a long file has millions of them.
 */
export class TreeBuilder {
  private buffer = spareBuffers.pop() ?? new Int32Array(FIRST_CAPACITY);
  private length = 0;
  private readonly chunks: Tree[] = [];

  /** Without `chunked`, runs of paragraphs aren't packed for a later parse to reuse. */
  constructor(
    private readonly nodeSet: NodeSet,
    private readonly chunked = true,
  ) {}

  mark(from: number): Mark {
    return { from, index: this.length };
  }

  /** Nodes are given by the ids of `NODE_IDS`. */
  leaf(id: number, from: number, to: number): void {
    this.push(id, from, to, 4);
  }

  /** Adds a leaf and a parent that holds it alone, as a command holds its name. */
  leafWithParent(parent: number, id: number, from: number, to: number): void {
    this.push(id, from, to, 4);
    this.push(parent, from, to, 8);
  }

  /** Adds the parent of everything added since `start`. */
  parent(id: number, start: Mark, to: number): void {
    this.parentSince(id, start.from, start.index, to);
  }

  /** Adds the parent of everything added since the buffer had `index` records' room. */
  parentSince(id: number, from: number, index: number, to: number): void {
    this.push(id, from, to, this.length - index + 4);
  }

  /** The place in the buffer where the next node goes. */
  get index(): number {
    return this.length;
  }

  /** Packs everything added since `start` into a chunk. */
  seal(start: Mark, to: number): void {
    if (this.chunked) this.addChunk(this.build(CHUNK_ID, start, to), start.from);
  }

  addChunk(chunk: Tree, from: number): void {
    this.push(this.chunks.push(chunk) - 1, from, from + chunk.length, REUSED);
  }

  finish(length: number): Tree {
    const tree = this.build(NODE_IDS.Document, { from: 0, index: 0 }, length);
    // Given away: should this builder be asked again, it doesn't write into another's.
    if (spare(this.buffer)) this.buffer = new Int32Array(FIRST_CAPACITY);
    return tree;
  }

  /**
   * Ends the document and answers the records as they are. `release` gives their buffer back
   * for the next parse once the reader is done with them.
   */
  finishFlat(length: number): { tree: FlatTree; release: () => void } {
    this.parentSince(NODE_IDS.Document, 0, 0, length);
    const { buffer } = this;
    this.buffer = new Int32Array(FIRST_CAPACITY);
    return { tree: new FlatTree(buffer, this.length), release: () => void spare(buffer) };
  }

  private push(id: number, from: number, to: number, size: number): void {
    if (this.length + 4 > this.buffer.length) {
      const larger = new Int32Array(this.buffer.length * 2);
      larger.set(this.buffer);
      this.buffer = larger;
    }
    const { buffer, length } = this;
    buffer[length] = id;
    buffer[length + 1] = from;
    buffer[length + 2] = to;
    buffer[length + 3] = size;
    this.length = length + 4;
  }

  private build(topID: number, { from, index }: Mark, to: number): Tree {
    const { nodeSet, chunks: reused } = this;
    const buffer = new StretchCursor(this.buffer, index, this.length);
    // Tree.build copies what it reads, so the stretch is free again once it returns.
    const tree = Tree.build({ buffer, nodeSet, reused, topID, start: from, length: to - from });
    this.length = index;
    return tree;
  }
}

/** The chunks of earlier trees that no edit has touched, by their position in the new text. */
export function reusableChunks(fragments: readonly TreeFragment[]): Map<number, Tree> {
  const chunks = new Map<number, Tree>();
  const collect = (tree: Tree, from: number, fragment: TreeFragment) => {
    const to = from + tree.length;
    if (to <= fragment.from || from >= fragment.to) return;
    if (tree.type.id === CHUNK_ID && from >= fragment.from && to <= fragment.to) {
      chunks.set(from, tree);
      return;
    }
    tree.children.forEach((child, index) => {
      if (child instanceof Tree) collect(child, from + tree.positions[index], fragment);
    });
  };
  for (const fragment of fragments) collect(fragment.tree, -fragment.offset, fragment);
  return chunks;
}
