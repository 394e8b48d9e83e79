import {
  Parser,
  type Input,
  type NodeSet,
  type ParseWrapper,
  type PartialParse,
  type Tree,
  type TreeFragment,
} from "@lezer/common";
import { commandNameAt, matchAt, nameSet } from "../scan/characters";
import { lineEnd } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { verbatimEnvironmentAt, verbCommandAt } from "../scan/verbatim";
import { latexNodes, type NodeName } from "./nodes";
import { reusableChunks, TreeBuilder, type Mark } from "./tree-builder";

/** A node that waits for its closing delimiter. */
interface Frame {
  node: NodeName;
  /** The text that closes it, such as `}` or `\end{figure}`. */
  closer: string;
  start: Mark;
  /** The start of its content that is in no chunk yet; null before its first paragraph break. */
  run: Mark | null;
}

const TEXT = /[^\\{}$%~&#^_\n]*(?:\n(?![ \t\r]*\n)[^\\{}$%~&#^_\n]*){0,200}/y;
const PARAGRAPH_BREAK = /\n[ \t\r]*\n/y;
const ENVIRONMENT_NAME = /([ \t]*)\{([^\\{}%$\n]*)\}/y;
const ADDRESS = /\{[^{}\s]*\}/y;
/** In their first argument `%` and `$` are ordinary characters. */
const ADDRESS_COMMANDS = nameSet("url nolinkurl href");
const VERBATIM_COMMANDS = nameSet("verb lstinline mintinline");

/** Deeper delimiters open nothing, so that readers of the tree may recurse. */
const DEEPEST = 200;
const SHORTEST_CHUNK = 1024;
const TOKENS_PER_STEP = 256;

/**
 * One run of the parser. A closing delimiter ends everything opened after its partner, and a
 * paragraph break ends open formulas, so that a half-typed construct disturbs little.
 */
class Parse implements PartialParse {
  stoppedAt: number | null = null;
  private position = 0;
  private readonly open: Frame[];
  /** Where the last delimiter stood that could mean something else in other surroundings. */
  private lastStray = -1;

  constructor(
    private readonly text: string,
    private readonly offset: number,
    private readonly tree: TreeBuilder,
    private readonly reusable: Map<number, Tree>,
  ) {
    this.open = [{ node: "Document", closer: "", start: tree.mark(0), run: null }];
  }

  get parsedPos(): number {
    return this.offset + this.position;
  }

  stopAt(position: number): void {
    this.stoppedAt = position;
  }

  advance(): Tree | null {
    for (let count = 0; count < TOKENS_PER_STEP; count++) {
      if (this.position >= this.text.length || this.parsedPos >= (this.stoppedAt ?? Infinity)) {
        this.closeAbove(0);
        return this.tree.finish(this.position);
      }
      this.readToken();
    }
    return null;
  }

  private get innermost(): Frame {
    return this.open[this.open.length - 1];
  }

  private readToken(): void {
    const { text, position } = this;
    switch (text[position]) {
      case "\\":
        return this.readBackslash();
      case "{":
        this.enter("Group", "}");
        return this.take("{", 1);
      case "}":
        return this.leave("}", "}", 1);
      case "$":
        return this.readDollar();
      case "%":
        return this.take("Comment", lineEnd(text, position) - position);
      case "\n":
        if (lengthAt(PARAGRAPH_BREAK, text, position) > 0)
          return this.readParagraphBreak(PARAGRAPH_BREAK.lastIndex);
    }
    const length = lengthAt(TEXT, text, position);
    this.take(length > 0 ? "Text" : "Special", length || 1);
  }

  private readBackslash(): void {
    const { text, position } = this;
    const name = commandNameAt(text, position);
    if (name === null || name === "\n") return this.take("Special", 1);
    if (name === "(" || name === "[") {
      this.enter(name === "(" ? "InlineMath" : "DisplayMath", name === "(" ? "\\)" : "\\]");
      return this.take("MathOpen", 2);
    }
    if ((name === ")" || name === "]") && this.isOpen(`\\${name}`)) {
      return this.leave(`\\${name}`, "MathClose", 2);
    }
    const verbatim =
      name === "begin"
        ? verbatimEnvironmentAt(text, position)
        : VERBATIM_COMMANDS.has(name) && verbCommandAt(text, position);
    if (verbatim)
      return this.take(
        name === "begin" ? "VerbatimEnvironment" : "VerbCommand",
        verbatim.to - position,
      );
    if ((name === "begin" || name === "end") && this.readEnvironmentDelimiter(name)) return;
    const to = this.position + name.length + 1;
    this.tree.leafWithParent("Command", "CommandName", this.position, to);
    this.position = to;
    if (ADDRESS_COMMANDS.has(name)) this.readAddress();
  }

  private readEnvironmentDelimiter(side: "begin" | "end"): boolean {
    const match = matchAt(ENVIRONMENT_NAME, this.text, this.position + side.length + 1);
    if (!match) return false;
    const [, blanks, name] = match;
    const read = () =>
      this.wrap(side === "begin" ? "Begin" : "End", () => {
        this.take(side === "begin" ? "BeginCommand" : "EndCommand", side.length + 1);
        this.position += blanks.length;
        this.takeBraced("EnvNameGroup", "EnvName", name.length);
      });
    if (side === "begin") {
      this.enter("Environment", `\\end{${name}}`);
      read();
    } else this.leave(`\\end{${name}}`, read);
    return true;
  }

  private readAddress(): void {
    const address = matchAt(ADDRESS, this.text, this.position);
    if (address) this.takeBraced("Group", "Text", address[0].length - 2);
  }

  private readDollar(): void {
    const { closer } = this.innermost;
    const double = closer !== "$" && this.text[this.position + 1] === "$";
    const shift = double ? "$$" : "$";
    const read = () => this.take(double ? "DisplayShift" : "MathShift", shift.length);
    if (closer === shift) this.leave(shift, read);
    else if (isFormula(this.innermost)) this.take("Special", 1);
    else {
      this.enter(double ? "DisplayMath" : "InlineMath", shift);
      read();
    }
  }

  /** After a paragraph break no formula is open, so what follows parses the same anywhere. */
  private readParagraphBreak(end: number): void {
    const formula = this.open.findIndex(isFormula);
    if (formula > 0) this.closeAbove(formula - 1);
    this.take("ParagraphBreak", end - this.position);

    const frame = this.innermost;
    let chunk = this.reusable.get(this.parsedPos);
    if (frame.run && this.lastStray < frame.run.from) {
      if (!chunk && this.position - frame.run.from < SHORTEST_CHUNK) return;
      this.tree.seal(frame.run, this.position);
    }
    for (; chunk; chunk = this.reusable.get(this.parsedPos)) {
      this.tree.addChunk(chunk, this.position);
      this.position += chunk.length;
    }
    frame.run = this.tree.mark(this.position);
  }

  private take(node: NodeName, length: number): void {
    this.tree.leaf(node, this.position, this.position + length);
    this.position += length;
  }

  private takeBraced(node: NodeName, content: NodeName, length: number): void {
    this.wrap(node, () => {
      this.take("{", 1);
      if (length > 0) this.take(content, length);
      this.take("}", 1);
    });
  }

  private wrap(node: NodeName, readChildren: () => void): void {
    const start = this.tree.mark(this.position);
    readChildren();
    this.tree.parent(node, start, this.position);
  }

  /** The depth of the innermost open frame that `closer` closes, or -1. */
  private depthOf(closer: string): number {
    const { open } = this;
    let depth = open.length - 1;
    while (depth >= 0 && open[depth].closer !== closer) depth--;
    return depth;
  }

  private isOpen(closer: string): boolean {
    return this.depthOf(closer) >= 0;
  }

  /** Opens a node that `closer` ends, before its opening delimiter is read. */
  private enter(node: NodeName, closer: string): void {
    if (this.open.length > DEEPEST) this.lastStray = this.position;
    else this.open.push({ node, closer, start: this.tree.mark(this.position), run: null });
  }

  /** Reads `closer` with `read`, or as one node `read` of `length`, and closes what it ends. */
  private leave(closer: string, read: NodeName | (() => void), length = 0): void {
    const depth = this.depthOf(closer);
    const start = this.tree.mark(this.position);
    if (depth >= 0) this.closeAbove(depth);
    if (typeof read === "string") this.take(read, length);
    else read();
    if (depth >= 0) return this.closeAbove(depth - 1);
    this.lastStray = start.from;
    // Under a parent of its own, a stray closer is never taken for the end of the open node.
    this.tree.parent("Special", start, this.position);
  }

  private closeAbove(depth: number): void {
    for (; this.open.length > depth + 1; this.open.pop()) {
      this.tree.parent(this.innermost.node, this.innermost.start, this.position);
    }
  }
}

/** The length of the match of the sticky `pattern` at `position`, or 0. */
function lengthAt(pattern: RegExp, text: string, position: number): number {
  pattern.lastIndex = position;
  return pattern.test(text) ? pattern.lastIndex - position : 0;
}

function isFormula({ node }: Frame): boolean {
  return node === "InlineMath" || node === "DisplayMath";
}

/** The text of `from`…`to` of `input`, which a caller may know already as one string. */
export type InputReader = (input: Input, from: number, to: number) => string;

const readInput: InputReader = (input, from, to) => input.read(from, to);

/** An incremental parser for LaTeX that accepts any text. */
export class LatexParser extends Parser {
  constructor(
    private readonly nodeSet: NodeSet = latexNodes,
    private readonly wrapper?: ParseWrapper,
    private readonly read: InputReader = readInput,
  ) {
    super();
  }

  createParse(
    input: Input,
    fragments: readonly TreeFragment[],
    ranges: readonly Range[],
  ): PartialParse {
    const { from } = ranges[0];
    const text = this.read(input, from, ranges[ranges.length - 1].to);
    const parse = new Parse(text, from, new TreeBuilder(this.nodeSet), reusableChunks(fragments));
    return this.wrapper?.(parse, input, fragments, ranges) ?? parse;
  }
}

/** The syntax tree of a text that is in no editor. */
export function parseLatex(text: string): Tree {
  return new LatexParser().parse(text);
}
