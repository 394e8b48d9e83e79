import {
  Parser,
  type Input,
  type NodeSet,
  type ParseWrapper,
  type PartialParse,
  type Tree,
  type TreeFragment,
} from "@lezer/common";
import { commandNameEnd, matchAt, nameSet, skipBlanks } from "../scan/characters";
import { lineEnd } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { verbatimEnvironmentAt, verbCommandAt } from "../scan/verbatim";
import type { FlatTree } from "./flat-tree";
import { latexNodes, NODE_IDS } from "./nodes";
import { reusableChunks, TreeBuilder, type Mark } from "./tree-builder";

/**
 * The node ids under a name of this module's own. Where modules are loaded one by one, as in the
 * tests and benchmarks, each read of an imported name is a call, and the parser reads ids per token.
 */
const ID = NODE_IDS;

/** A node that waits for its closing delimiter. */
interface Frame {
  /** Its id in `NODE_IDS`. */
  node: number;
  /** The text that closes it, such as `}`; for an environment, the name that its `\end` takes. */
  closer: string;
  /** Where it starts, in the text and in the builder's buffer. */
  from: number;
  index: number;
  /** The start of its content that is in no chunk yet; null before its first paragraph break. */
  run: Mark | null;
}

const [BACKSLASH, OPEN_BRACE, CLOSE_BRACE, DOLLAR, PERCENT, LINE_FEED] = Array.from(
  "\\{}$%\n",
  (character) => character.charCodeAt(0),
);
const [OPEN_PARENTHESIS, CLOSE_PARENTHESIS, OPEN_BRACKET, CLOSE_BRACKET] = Array.from(
  "()[]",
  (character) => character.charCodeAt(0),
);
/** The characters that end a run of text, by their codes. */
const SPECIAL = new Uint8Array(128);
for (const character of "\\{}$%~&#^_\n") SPECIAL[character.charCodeAt(0)] = 1;
/** A run of text crosses at most this many line breaks, so that an edit reparses little. */
const LONGEST_TEXT_LINES = 200;
/** The characters that no environment name holds, by their codes. */
const NOT_IN_NAMES = new Uint8Array(128);
for (const character of "\\{}%$\n") NOT_IN_NAMES[character.charCodeAt(0)] = 1;
const ADDRESS = /\{[^{}\s]*\}/y;
/** In their first argument `%` and `$` are ordinary characters. */
const ADDRESS_COMMANDS = [...nameSet("url nolinkurl href")];
const VERBATIM_COMMANDS = [...nameSet("verb lstinline mintinline")];
/** The first letters of the names above: a command that starts with another needs no lookup. */
const SPECIAL_NAME_STARTS = new Uint8Array(128);
for (const name of [...ADDRESS_COMMANDS, ...VERBATIM_COMMANDS])
  SPECIAL_NAME_STARTS[name.charCodeAt(0)] = 1;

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
    this.open = [{ node: ID.Document, closer: "", from: 0, index: 0, run: null }];
  }

  get parsedPos(): number {
    return this.offset + this.position;
  }

  stopAt(position: number): void {
    this.stoppedAt = position;
  }

  /** Reads the rest of the text at once, and closes what is left open. */
  readAll(): void {
    while (this.position < this.text.length) this.readToken();
    this.closeAbove(0);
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
    switch (text.charCodeAt(position)) {
      case BACKSLASH:
        return this.readBackslash();
      case OPEN_BRACE:
        this.enter(ID.Group, "}");
        return this.take(ID["{"], 1);
      case CLOSE_BRACE:
        return this.leave("}", ID["}"], 1);
      case DOLLAR:
        return this.readDollar();
      case PERCENT:
        return this.take(ID.Comment, lineEnd(text, position) - position);
      case LINE_FEED: {
        const end = paragraphBreakEnd(text, position);
        if (end > 0) return this.readParagraphBreak(end);
      }
    }
    const length = textLength(text, position);
    this.take(length > 0 ? ID.Text : ID.Special, length || 1);
  }

  /** Reads a control sequence by its characters: a text holds too many to make each a name. */
  private readBackslash(): void {
    const { text, position } = this;
    const to = commandNameEnd(text, position);
    const first = text.charCodeAt(position + 1);
    if (to < 0 || first === LINE_FEED) return this.take(ID.Special, 1);
    if (first === OPEN_PARENTHESIS || first === OPEN_BRACKET) {
      const inline = first === OPEN_PARENTHESIS;
      this.enter(inline ? ID.InlineMath : ID.DisplayMath, inline ? "\\)" : "\\]");
      return this.take(ID.MathOpen, 2);
    }
    if (first === CLOSE_PARENTHESIS || first === CLOSE_BRACKET) {
      const closer = first === CLOSE_PARENTHESIS ? "\\)" : "\\]";
      if (this.isOpen(closer)) return this.leave(closer, ID.MathClose, 2);
    }
    const begins = to - position === 6 && text.startsWith("begin", position + 1);
    const ends = !begins && to - position === 4 && text.startsWith("end", position + 1);
    const special = !begins && !ends && SPECIAL_NAME_STARTS[first] === 1;
    const verbatim = begins
      ? verbatimEnvironmentAt(text, position)
      : special &&
        isOneOf(VERBATIM_COMMANDS, text, position + 1, to) &&
        verbCommandAt(text, position);
    if (verbatim)
      return this.take(begins ? ID.VerbatimEnvironment : ID.VerbCommand, verbatim.to - position);
    if ((begins || ends) && this.readEnvironmentDelimiter(begins ? ID.Begin : ID.End, to)) return;
    this.tree.leafWithParent(ID.Command, ID.CommandName, position, to);
    this.position = to;
    if (special && isOneOf(ADDRESS_COMMANDS, text, position + 1, to)) this.readAddress();
  }

  /** Reads the `{NAME}` at `after` of a `\begin` or an `\end`, the node `id`, if there is one. */
  private readEnvironmentDelimiter(id: number, after: number): boolean {
    const { text } = this;
    const open = skipBlanks(text, after);
    if (text.charCodeAt(open) !== OPEN_BRACE) return false;
    let close = open + 1;
    for (let code = text.charCodeAt(close); code >= 128 || NOT_IN_NAMES[code] === 0;) {
      code = text.charCodeAt(++close);
    }
    if (text.charCodeAt(close) !== CLOSE_BRACE) return false;
    const name = text.slice(open + 1, close);
    const blanks = open - after;
    if (id === ID.End) {
      this.leave(name, ID.End, close - open - 1, blanks);
      return true;
    }
    this.enter(ID.Environment, name);
    this.readDelimiter(ID.Begin, blanks, close - open - 1);
    return true;
  }

  /** Reads `\begin{NAME}` or `\end{NAME}` as the node `id`. */
  private readDelimiter(id: number, blanks: number, name: number): void {
    const from = this.position;
    const index = this.tree.index;
    const begins = id === ID.Begin;
    this.take(begins ? ID.BeginCommand : ID.EndCommand, begins ? 6 : 4);
    this.position += blanks;
    this.takeBraced(ID.EnvNameGroup, ID.EnvName, name);
    this.tree.parentSince(id, from, index, this.position);
  }

  private readAddress(): void {
    const address = matchAt(ADDRESS, this.text, this.position);
    if (address) this.takeBraced(ID.Group, ID.Text, address[0].length - 2);
  }

  private readDollar(): void {
    const { closer } = this.innermost;
    const double = closer !== "$" && this.text[this.position + 1] === "$";
    const shift = double ? "$$" : "$";
    const id = double ? ID.DisplayShift : ID.MathShift;
    if (closer === shift) this.leave(shift, id, shift.length);
    else if (isFormula(this.innermost)) this.take(ID.Special, 1);
    else {
      this.enter(double ? ID.DisplayMath : ID.InlineMath, shift);
      this.take(id, shift.length);
    }
  }

  /** After a paragraph break no formula is open, so what follows parses the same anywhere. */
  private readParagraphBreak(end: number): void {
    const formula = this.open.findIndex(isFormula);
    if (formula > 0) this.closeAbove(formula - 1);
    this.take(ID.ParagraphBreak, end - this.position);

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

  private take(id: number, length: number): void {
    this.tree.leaf(id, this.position, this.position + length);
    this.position += length;
  }

  private takeBraced(id: number, content: number, length: number): void {
    const from = this.position;
    const index = this.tree.index;
    this.take(ID["{"], 1);
    if (length > 0) this.take(content, length);
    this.take(ID["}"], 1);
    this.tree.parentSince(id, from, index, this.position);
  }

  /** The depth of the innermost open frame that `closer` closes, or -1; `environment` for an `\end`. */
  private depthOf(closer: string, environment = false): number {
    const { open } = this;
    let depth = open.length - 1;
    while (
      depth >= 0 &&
      (open[depth].closer !== closer || (open[depth].node === ID.Environment) !== environment)
    )
      depth--;
    return depth;
  }

  private isOpen(closer: string): boolean {
    return this.depthOf(closer) >= 0;
  }

  /** Opens a node that `closer` ends, before its opening delimiter is read. */
  private enter(node: number, closer: string): void {
    if (this.open.length > DEEPEST) this.lastStray = this.position;
    else this.open.push({ node, closer, from: this.position, index: this.tree.index, run: null });
  }

  /**
   * Reads `closer` as one node `id` of `length`, or as the `\end` of the environment that `closer`
   * names, whose name is `length` long after `blanks`; and closes what it ends.
   */
  private leave(closer: string, id: number, length: number, blanks = 0): void {
    const ends = id === ID.End;
    const depth = this.depthOf(closer, ends);
    const from = this.position;
    const index = this.tree.index;
    if (depth >= 0) this.closeAbove(depth);
    if (ends) this.readDelimiter(ID.End, blanks, length);
    else this.take(id, length);
    if (depth >= 0) return this.closeAbove(depth - 1);
    this.lastStray = from;
    // Under a parent of its own, a stray closer is never taken for the end of the open node.
    this.tree.parentSince(ID.Special, from, index, this.position);
  }

  private closeAbove(depth: number): void {
    for (; this.open.length > depth + 1; this.open.pop()) {
      const { node, from, index } = this.innermost;
      this.tree.parentSince(node, from, index, this.position);
    }
  }
}

/**
 * The length of the run of ordinary text at `position`, which goes on over line breaks but not over
 * a blank line. Most runs are a few characters between commands: a loop reads them faster than a
 * pattern would.
 */
function textLength(text: string, position: number): number {
  let end = position;
  for (let lines = 0; end < text.length; end++) {
    const code = text.charCodeAt(end);
    if (code >= 128 || SPECIAL[code] === 0) continue;
    if (code !== LINE_FEED || lines === LONGEST_TEXT_LINES) break;
    if (paragraphBreakEnd(text, end) > 0) break;
    lines++;
  }
  return end - position;
}

/**
 * The end of the paragraph break at the line break at `position`: spaces, tabs and carriage returns,
 * then a line break. -1 without one. Read by characters rather than a pattern, since a text has a
 * line break every few dozen characters.
 */
function paragraphBreakEnd(text: string, position: number): number {
  let at = position + 1;
  let code = text.charCodeAt(at);
  while (code === 32 || code === 9 || code === 13) code = text.charCodeAt(++at);
  return code === LINE_FEED ? at + 1 : -1;
}

/** Whether `from`…`to` of `text` is one of `names`. */
function isOneOf(names: readonly string[], text: string, from: number, to: number): boolean {
  for (const name of names)
    if (name.length === to - from && text.startsWith(name, from)) return true;
  return false;
}

function isFormula({ node }: Frame): boolean {
  return node === ID.InlineMath || node === ID.DisplayMath;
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

/**
 * The nodes of a text that is in no editor, for a reader that walks them once and needs no
 * syntax tree. `release` hands their memory to the next parse.
 */
export function parseFlat(text: string): { tree: FlatTree; release: () => void } {
  const builder = new TreeBuilder(latexNodes, false);
  lastFlatParse = new Parse(text, 0, builder, new Map());
  lastFlatParse.readAll();
  return builder.finishFlat(text.length);
}

/**
 * The last parse of `parseFlat`, held until the next. Compiled code depends on the shapes of the
 * objects that it works on, and a full collection that finds none of them alive throws it away:
 * the next long parse would run slowly until it was compiled anew.
 */
let lastFlatParse: Parse | null = null;
