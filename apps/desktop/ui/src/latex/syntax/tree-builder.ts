import { Tree, type NodeSet, type TreeFragment } from "@lezer/common";
import { CHUNK_ID, NODE_IDS, type NodeName } from "./nodes";

/** Where a node starts, in the text and in the builder's buffer. */
export interface Mark {
  from: number;
  index: number;
}

/** The size that marks a buffer record as standing for a finished tree. */
const REUSED = -1;

/** Collects nodes children first, in the flat form that `Tree.build` takes. */
export class TreeBuilder {
  private readonly buffer: number[] = [];
  private readonly chunks: Tree[] = [];

  constructor(private readonly nodeSet: NodeSet) {}

  mark(from: number): Mark {
    return { from, index: this.buffer.length };
  }

  leaf(name: NodeName, from: number, to: number): void {
    this.buffer.push(NODE_IDS[name], from, to, 4);
  }

  /** Adds the parent of everything added since `start`. */
  parent(name: NodeName, start: Mark, to: number): void {
    this.buffer.push(NODE_IDS[name], start.from, to, this.buffer.length - start.index + 4);
  }

  /** Packs everything added since `start` into a chunk. */
  seal(start: Mark, to: number): void {
    this.addChunk(this.build(CHUNK_ID, start, to), start.from);
  }

  addChunk(chunk: Tree, from: number): void {
    this.buffer.push(this.chunks.push(chunk) - 1, from, from + chunk.length, REUSED);
  }

  finish(length: number): Tree {
    return this.build(NODE_IDS.Document, { from: 0, index: 0 }, length);
  }

  private build(topID: number, { from, index }: Mark, to: number): Tree {
    const { nodeSet, chunks: reused } = this;
    const buffer = this.buffer.splice(index);
    return Tree.build({ buffer, nodeSet, reused, topID, start: from, length: to - from });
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
