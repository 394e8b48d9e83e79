import { type Condition, matchConditions } from "../scan/conditionals";
import { lineAt, startsLine } from "../scan/lines";
import { type Range, rangeAt } from "../scan/ranges";
import type { Scanner } from "../scan/scanner";
import { type Block, type Branch, framedBlock } from "./block";
import { ownLine, uncommented } from "./source-lines";
import type { Construct } from "./structure";

export const CONDITIONAL_OPENERS = ["ifcase", "ifnum", "ifthenelse"];
export const CONDITIONAL_KEYWORDS = ["or", "else", "fi"];

const IFCASE = /^\\ifcase\s*\\([a-zA-Z@]+)\s*(?:\\relax)?$/;
const IFNUM = /^\\ifnum\s*\\([a-zA-Z@]+)\s*([=<>])\s*(-?\d+)\s*(?:\\relax)?$/;
const IFTHENELSE = /^\\ifthenelse\s*\{\s*\\equal\s*\{([^{}]*)\}\s*\{([^{}]*)\}\s*\}\s*\{$/;
const BARE_MACRO = /^\\([a-zA-Z@]+)$/;

/** A line that opens a branch. */
interface Keyword {
  line: Range;
  case: Branch["case"];
}

/** The lines after the opener that open further branches, and the line that ends them all. */
interface Skeleton {
  keywords: Keyword[];
  foot: Range;
}

function comparedMacro(opener: string): string[] | null {
  const sides = IFTHENELSE.exec(opener)?.slice(1) ?? [];
  const macros = sides.map((side) => BARE_MACRO.exec(side.trim())?.[1]);
  const side = macros.findIndex(Boolean);
  return side < 0 ? null : [macros[side] ?? "", "=", sides[1 - side].trim()];
}

function readBranches(text: string, opener: Range, { keywords, foot }: Skeleton): Branch[] {
  return [{ line: opener, case: 0 }, ...keywords].map((keyword, index) => {
    const from = keyword.line.to + 1;
    const to = (keywords.at(index)?.line ?? foot).from - 1;
    return {
      case: keyword.case,
      keyword: keyword.line.from,
      keywordTo: keyword.line.to,
      from: from <= to ? from : -1,
      to: from <= to ? to : -1,
      blank: !/^[ \t]*[^\s%]/m.test(text.slice(from, to)),
    };
  });
}

/** Reads the conditionals of one text whose keywords have their lines to themselves. */
export class ConditionalReader {
  private conditions?: Map<number, Condition>;

  constructor(private readonly scanner: Scanner) {}

  /** `siblings` are the constructs in the same group or environment as `start`. */
  read(start: Construct, siblings: readonly Construct[]): Block | null {
    const { text } = this.scanner;
    if (!startsLine(text, start.from)) return null;
    const opener = lineAt(text, start.from);
    const code = this.codeOf(opener);
    const args = (IFCASE.exec(code) ?? IFNUM.exec(code))?.slice(1) ?? comparedMacro(code);
    if (!args) return null;
    const skeleton =
      start.name === "ifthenelse"
        ? this.bracedSkeleton(start.from + code.length - 1)
        : this.keywordSkeleton(start, siblings);
    const block = skeleton && framedBlock("conditional", start.name, opener, skeleton.foot);
    return block && { ...block, args, branches: readBranches(text, opener, skeleton) };
  }

  private codeOf({ from, to }: Range): string {
    return uncommented(this.scanner.text.slice(from, to));
  }

  /** The line `}{` and the line `}` that belong to the brace at `open`. */
  private bracedSkeleton(open: number): Skeleton | null {
    const closingLine = (brace: number, length: number) => {
      const from = this.scanner.close(brace);
      return from < 0 ? null : ownLine(this.scanner.text, { from, to: from + length });
    };
    const alone = closingLine(open, 1);
    if (alone) return { keywords: [], foot: alone };
    const reopened = this.scanner.close(open) + 1;
    const middle = this.scanner.text[reopened] === "{" && closingLine(open, 2);
    const foot = middle && closingLine(reopened, 1);
    return middle && foot ? { keywords: [{ line: middle, case: "else" }], foot } : null;
  }

  private keywordSkeleton(start: Construct, siblings: readonly Construct[]): Skeleton | null {
    const { text } = this.scanner;
    const condition = (this.conditions ??= matchConditions(this.scanner)).get(start.from);
    const inScope = ({ from }: Range) => rangeAt(siblings, from)?.from === from;
    if (!condition || ![...condition.separators, condition.fi].every(inScope)) return null;

    const { separators, fi } = condition;
    const last = separators.at(-1);
    const emptyElse = last?.name === "else" && /^[ \t]*$/.test(text.slice(last.to, fi.from));
    const foot = ownLine(text, emptyElse ? { from: last.from, to: fi.to } : fi);
    const keywords: Keyword[] = [];
    for (const separator of separators) {
      const line = emptyElse && separator === last ? foot : ownLine(text, separator);
      const allowed = separator.name === "else" ? separator === last : start.name === "ifcase";
      if (!line || !allowed) return null;
      keywords.push({ line, case: separator.name === "else" ? "else" : keywords.length + 1 });
    }
    return foot && { keywords, foot };
  }
}
