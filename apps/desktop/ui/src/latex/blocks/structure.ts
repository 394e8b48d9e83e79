// The nesting of a text, found in one pass and only as far as blocks need it. Whatever is not
// closed is left out, so a half-typed construct never changes how the rest is read.

import { isParagraphBreak } from "../scan/groups";
import type { Range } from "../scan/ranges";
import type { Scanner } from "../scan/scanner";
import type { Verbatim } from "../scan/verbatim";
import { ownLine } from "./source-lines";

export interface Construct extends Range {
  /** Display math is an environment named by its opening delimiter. */
  kind: "group" | "environment" | "verbatim" | "command";
  name: string;
  /** Where its opening ends and its closing starts. */
  contentFrom: number;
  contentTo: number;
  children: Construct[];
}

/** The names under which the two ends of the document appear as commands. */
export const BEGIN_DOCUMENT = "begin{document}";
export const END_DOCUMENT = "end{document}";

const UNCLOSED = -1;
/** Deeper constructs are dropped, which bounds both the recursion and the work per character. */
const DEEPEST = 40;

function construct(kind: Construct["kind"], name: string, from: number, to: number): Construct {
  return { kind, name, from, to, contentFrom: to, contentTo: to, children: [] };
}

/** Lists the constructs in the order in which they start, pairing their ends on the way. */
class ConstructList {
  readonly all: Construct[] = [];
  private readonly open: Construct[] = [];
  private readonly openByName = new Map<string, Construct[]>();
  private readonly groups: Construct[] = [];
  private inlineMath = false;
  /** A `$$` in running text, which a blank line shows to be unclosed. */
  private looseDisplay = false;

  constructor(private readonly scanner: Scanner) {}

  begin(name: string, from: number, to: number): void {
    const opened = construct("environment", name, from, to);
    opened.to = UNCLOSED;
    this.all.push(opened);
    this.open.push(opened);
    const namesakes = this.openByName.get(name);
    if (namesakes) namesakes.push(opened);
    else this.openByName.set(name, [opened]);
  }

  /** Closes the innermost `name`, unless a group lies between; answers whether it did. */
  end(name: string, from: number, to: number): boolean {
    const opened = this.openByName.get(name)?.at(-1);
    if (!opened || opened.from < (this.groups.at(-1)?.from ?? 0)) return false;
    this.abandonFrom(opened.from);
    opened.contentTo = from;
    opened.to = to;
    return true;
  }

  openGroup(from: number): void {
    const close = this.scanner.close(from);
    if (close < 0) return;
    const group = construct("group", "", from, from + 1);
    group.contentTo = close;
    group.to = close + 1;
    this.all.push(group);
    this.groups.push(group);
  }

  closeGroup(): void {
    const group = this.groups.pop();
    if (group) this.abandonFrom(group.from);
  }

  /** Takes one `$` or two and answers the position after them. */
  dollar(from: number): number {
    if (this.inlineMath || this.scanner.code[from + 1] !== "$") {
      this.inlineMath = !this.inlineMath;
      return from + 1;
    }
    const to = from + 2;
    const closed = this.end("$$", from, to);
    if (!closed) this.begin("$$", from, to);
    this.looseDisplay = !closed && !ownLine(this.scanner.text, { from, to });
    return to;
  }

  blankLine(position: number): void {
    if (isParagraphBreak(this.scanner.text, position)) this.endParagraph();
  }

  /** Ends the paragraph: what a blank line closes, it closes. */
  endParagraph(): void {
    const display = this.looseDisplay && this.openByName.get("$$")?.at(-1);
    if (display) this.abandonFrom(display.from);
    this.inlineMath = this.looseDisplay = false;
  }

  /** Whether nothing is open, so that a text after this one would read the same as alone. */
  get settled(): boolean {
    return (
      this.open.length === 0 && this.groups.length === 0 && !this.inlineMath && !this.looseDisplay
    );
  }

  private abandonFrom(position: number): void {
    for (let last = this.open.at(-1); last && last.from >= position; last = this.open.at(-1)) {
      this.open.pop();
      this.openByName.get(last.name)?.pop();
    }
  }
}

/** Matches what matters, and also escapes and groups of plain text so that those are passed over. */
function tokenPattern(commands: Iterable<string>): RegExp {
  const delimiter = String.raw`(begin|end)\{([^{}\\\n]+)\}`;
  const command = `(${[...commands].join("|")})(?![a-zA-Z@])`;
  return new RegExp(
    String.raw`\\(?:${delimiter}|${command}|[\\{}$[\]])|\{[^{}\\$\n]*\}|[{}$]|\n(?=[ \t\r]*\n)`,
    "g",
  );
}

function addBackslashToken(list: ConstructList, match: RegExpExecArray): void {
  const [token, side, environment, command] = match as (string | undefined)[];
  const from = match.index;
  const to = from + match[0].length;
  if (command) list.all.push(construct("command", command, from, to));
  else if (environment === "document") {
    list.all.push(construct("command", side === "end" ? END_DOCUMENT : BEGIN_DOCUMENT, from, to));
  } else if (side === "begin" || token === "\\[") list.begin(environment ?? "\\[", from, to);
  else if (side === "end" || token === "\\]") list.end(environment ?? "\\[", from, to);
}

function listConstructs(
  scanner: Scanner,
  verbatim: Verbatim[],
  commands: Iterable<string>,
  paragraphFollows: boolean,
) {
  const list = new ConstructList(scanner);
  const tokens = tokenPattern(commands);
  let listed = 0;
  const addVerbatimBefore = (position: number) => {
    for (; listed < verbatim.length && verbatim[listed].from < position; listed++) {
      const { name, from, to, contentFrom, contentTo } = verbatim[listed];
      list.all.push({ kind: "verbatim", name, from, to, contentFrom, contentTo, children: [] });
    }
  };
  for (let match = tokens.exec(scanner.code); match; match = tokens.exec(scanner.code)) {
    addVerbatimBefore(match.index);
    const token = match[0];
    if (token === "$") tokens.lastIndex = list.dollar(match.index);
    else if (token === "{") list.openGroup(match.index);
    else if (token === "}") list.closeGroup();
    else if (token === "\n") list.blankLine(match.index);
    else if (token[0] === "\\") addBackslashToken(list, match);
  }
  addVerbatimBefore(Infinity);
  // The line break that ends the text is the first of a paragraph break in the text after it.
  if (paragraphFollows && scanner.code.endsWith("\n")) list.endParagraph();
  return list;
}

/**
 * The outermost constructs of the scanner's code, in which `verbatim` must be blanked. Of the
 * commands, only those named by `commands` appear. `settled` learns whether anything was left open;
 * `paragraphFollows` tells that the text is a part of a longer one that goes on with a blank line.
 */
export function readStructure(
  scanner: Scanner,
  verbatim: Verbatim[],
  commands: Iterable<string>,
  settled?: (yes: boolean) => void,
  paragraphFollows = false,
): Construct[] {
  const outermost: Construct[] = [];
  const enclosing: Construct[] = [];
  const list = listConstructs(scanner, verbatim, commands, paragraphFollows);
  settled?.(list.settled);
  for (const next of list.all) {
    if (next.to === UNCLOSED) continue;
    while ((enclosing.at(-1)?.to ?? Infinity) <= next.from) enclosing.pop();
    if (enclosing.length === DEEPEST) continue;
    (enclosing.at(-1)?.children ?? outermost).push(next);
    enclosing.push(next);
  }
  return outermost;
}

/** The commands named `name` directly inside `parent`. */
export function commandsIn(parent: Construct, name: string): Construct[] {
  return parent.children.filter((child) => child.kind === "command" && child.name === name);
}
