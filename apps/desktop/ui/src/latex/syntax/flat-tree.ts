import { grown } from "../scan/groups";
import { latexNodes, type NodeCursor, type NodeView } from "./nodes";

/** The names of the node types, by id. */
const NAMES = latexNodes.types.map((type) => type.name);

/**
 * A whole parse in the parser's own form, for a reader that walks it once: records of four numbers
 * (type, from, to, size), each node after its children, its size counting its own record and
 * those of everything inside it. Building a syntax tree from them costs as much as the parse.
 */
export class FlatTree {
  constructor(
    readonly records: Int32Array,
    /** The end of the last record, which is the document's. */
    readonly end: number,
  ) {}

  get topNode(): FlatNode {
    return new FlatNode(this.records, this.end);
  }

  cursor(): FlatCursor {
    return new FlatCursor(this.records, this.end);
  }
}

/** The end of the last child of the node whose record ends at `end`; -1 for a leaf. */
function lastChildEnd(records: Int32Array, end: number): number {
  return records[end - 1] > 4 ? end - 4 : -1;
}

/** The end of the sibling before the node whose record ends at `end` inside its parent's `start`. */
function previousEnd(records: Int32Array, end: number, start: number): number {
  const before = end - records[end - 1];
  return before > start ? before : -1;
}

/** A place in a `FlatTree`: the node whose record ends at `end`. */
abstract class FlatPlace {
  constructor(
    protected readonly records: Int32Array,
    protected end: number,
  ) {}

  get name(): string {
    return NAMES[this.records[this.end - 4]];
  }
  get from(): number {
    return this.records[this.end - 3];
  }
  get to(): number {
    return this.records[this.end - 2];
  }
}

/** A node of a `FlatTree`. */
export class FlatNode extends FlatPlace implements NodeView {
  get lastChild(): FlatNode | null {
    const last = lastChildEnd(this.records, this.end);
    return last < 0 ? null : new FlatNode(this.records, last);
  }

  get firstChild(): FlatNode | null {
    const { records, end } = this;
    const start = end - records[end - 1];
    let first = lastChildEnd(records, end);
    for (let child = first; child >= 0; child = previousEnd(records, child, start)) first = child;
    return first < 0 ? null : new FlatNode(records, first);
  }

  getChild(name: string): FlatNode | null {
    const { records, end } = this;
    const start = end - records[end - 1];
    let found = -1;
    // From the last child back, so that the first of that name is the one found last.
    for (
      let child = lastChildEnd(records, end);
      child >= 0;
      child = previousEnd(records, child, start)
    )
      if (NAMES[records[child - 4]] === name) found = child;
    return found < 0 ? null : new FlatNode(records, found);
  }
}

/**
 * A cursor over a `FlatTree`. Entering a node lists the ends of its children, which the records
 * give from the last one back, on a stack that the levels share: each level holds its parent's
 * end, the level around it, then its children from the last to the first.
 */
export class FlatCursor extends FlatPlace implements NodeCursor<FlatNode> {
  private stack: Int32Array = new Int32Array(256);
  private count = 0;
  /** Where the current level starts on the stack, and the place of the current node; -1 at the top. */
  private base = -1;
  private place = -1;

  get node(): FlatNode {
    return new FlatNode(this.records, this.end);
  }

  firstChild(): boolean {
    const { records, end } = this;
    const last = lastChildEnd(records, end);
    if (last < 0) return false;
    const start = end - records[end - 1];
    const base = this.count;
    // In locals: a half-typed text puts most of its nodes in one, whose entry lists them all.
    let { stack } = this;
    if (base + 3 > stack.length) stack = this.grown();
    stack[base] = end;
    stack[base + 1] = this.base;
    stack[base + 2] = this.place;
    let count = base + 3;
    for (let child = last; child >= 0; child = previousEnd(records, child, start)) {
      if (count === stack.length) stack = this.grown();
      stack[count++] = child;
    }
    this.count = count;
    this.base = base;
    this.place = count - 1;
    this.end = stack[this.place];
    return true;
  }

  nextSibling(): boolean {
    if (this.base < 0 || this.place === this.base + 3) return false;
    this.end = this.stack[--this.place];
    return true;
  }

  parent(): boolean {
    const { base, stack } = this;
    if (base < 0) return false;
    this.end = stack[base];
    this.base = stack[base + 1];
    this.place = stack[base + 2];
    this.count = base;
    return true;
  }

  private grown(): Int32Array {
    return (this.stack = grown(this.stack));
  }
}
