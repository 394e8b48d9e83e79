import { BoundedCache } from "./bounded-cache";
import { commandNameAt, skipBlanks, skipSpace } from "./characters";
import { blankComments } from "./comments";
import { matchGroups } from "./groups";
import type { Range } from "./ranges";
import { blankInert } from "./verbatim";

/** An argument: `from` and `to` include its delimiters, the content leaves them out. */
export interface Argument extends Range {
  contentFrom: number;
  contentTo: number;
  /** The content as written. */
  text: string;
  /** The content with its comments blanked. */
  code: string;
}

export interface Arguments {
  /** One entry for each `o` of the shape; null where it was left out. */
  options: (Argument | null)[];
  /** One entry for each `m` or `t` of the shape. */
  args: Argument[];
  /** The end of the last argument that is present. */
  to: number;
}

/** A control sequence, from its backslash to the end of its name. */
export interface ControlSequence extends Range {
  name: string;
}

/** A command with its arguments. */
export interface Command extends ControlSequence, Arguments {
  star: boolean;
}

/**
 * The arguments that a command takes, one letter each: `o` an optional `[…]`, `m` a required
 * `{…}`, `t` a required `{…}` or single token. `\usepackage` has the shape `omo`.
 */
export type Shape = string;

export interface ScannerOptions {
  /** What to scan in place of the text with its comments blanked. It must have the same offsets. */
  code?: string;
  /** A blank line ends all open groups. */
  withinParagraphs?: boolean;
  /** What may stand before an argument: any white space (the default), blanks, or nothing. */
  gap?: "space" | "blanks" | "none";
}

const USE_PATTERNS = new BoundedCache<string, RegExp>(200);
/** The patterns of the name sets that readers keep, so that a search needn't spell the set out. */
const PATTERNS_OF_SETS = new WeakMap<ReadonlySet<string>, RegExp>();

/**
 * Matches the backslash before one of `names`, or before another backslash, so that the search for
 * them runs in the regular expression engine rather than character by character. The rest is a
 * lookahead: `test` then finds it without making a match.
 */
function usePattern(names: ReadonlySet<string>): RegExp {
  const known = PATTERNS_OF_SETS.get(names);
  if (known) return known;
  const key = Array.from(names).join(" ");
  const pattern = USE_PATTERNS.remember(key, () => {
    const alternatives = Array.from(names, (name) => {
      const escaped = name.replace(/[\\^$.*+?()[\]{}|/-]/g, "\\$&");
      return /[a-zA-Z@]$/.test(name) ? `${escaped}(?![a-zA-Z@])` : escaped;
    });
    return new RegExp(String.raw`\\(?=${[...alternatives, "\\\\"].join("|")})`, "g");
  });
  PATTERNS_OF_SETS.set(names, pattern);
  return pattern;
}

/** Reads commands and arguments outside comments, each in constant time after one pass. */
export class Scanner {
  readonly code: string;
  /** Held apart so that a scanner of the same code with another gap matches the groups once. */
  private groups: { partners: Int32Array | null; leftOpen: number } = {
    partners: null,
    leftOpen: 0,
  };
  /**
   * Read from a field of its own: readers make their settings in many shapes, and code that met
   * them all reads such a setting slowly.
   */
  private readonly gap: NonNullable<ScannerOptions["gap"]>;

  constructor(
    readonly text: string,
    private readonly settings: ScannerOptions = {},
  ) {
    this.code = settings.code ?? blankComments(text);
    this.gap = settings.gap ?? "space";
  }

  /** A scanner of the same text and code that takes another gap before an argument. */
  withGap(gap: ScannerOptions["gap"]): Scanner {
    const sibling = new Scanner(this.text, { ...this.settings, code: this.code, gap });
    sibling.groups = this.groups;
    return sibling;
  }

  /** The position that closes the `{` or `[` at `open`, or -1. */
  close(open: number): number {
    this.groups.partners ??= matchGroups(
      this.code,
      !this.settings.withinParagraphs,
      (count) => (this.groups.leftOpen = count),
    );
    return this.groups.partners[open] || -1;
  }

  /** Whether a `{` or `[` is still waiting to be closed at the end of the text. */
  leavesGroupsOpen(): boolean {
    this.close(0);
    return this.groups.leftOpen > 0;
  }

  /** The closed `{…}` that comes next at `position`. */
  group(position: number): Argument | null {
    return this.delimited(position, "{");
  }

  /** The closed `[…]` that comes next at `position`. */
  option(position: number): Argument | null {
    return this.delimited(position, "[");
  }

  /** The next argument as TeX takes it: a group, else one control sequence or character. */
  token(position: number): Argument | null {
    const from = this.skipGap(position);
    const to = this.tokenEnd(from);
    if (to < 0) return null;
    return this.argument(from, to, this.code[from] === "{" ? 1 : 0);
  }

  /** The arguments at `position`; null when a required one is missing or unclosed. */
  arguments(position: number, shape: Shape): Arguments | null {
    // Most commands of a half-typed text lack an argument: finding that out makes no garbage.
    if (!this.fits(position, shape)) return null;
    const read: Arguments = { options: [], args: [], to: position };
    // By index: a string's iterator would be made anew for each of a text's many commands.
    for (let index = 0; index < shape.length; index++) {
      const kind = shape[index];
      if (kind === "o") {
        const option = this.option(read.to);
        read.options.push(option);
        read.to = option?.to ?? read.to;
        continue;
      }
      const argument = kind === "t" ? this.token(read.to) : this.group(read.to);
      if (!argument) return null;
      read.args.push(argument);
      read.to = argument.to;
    }
    return read;
  }

  /** The first control word or symbol at or after `position`. */
  nextControlSequence(position: number): ControlSequence | null {
    const from = this.code.indexOf("\\", position);
    const name = from < 0 ? null : commandNameAt(this.code, from);
    return name === null ? null : { name, from, to: from + 1 + name.length };
  }

  /** The control sequence with its star and the arguments of `shape`. */
  command({ name, from, to }: ControlSequence, shape: Shape): Command | null {
    const star = this.code[to] === "*";
    const read = this.arguments(star ? to + 1 : to, shape);
    return read && { name, from, star, options: read.options, args: read.args, to: read.to };
  }

  /** Every use of one of `names`, nested ones too, that has the arguments of `shape`. */
  *commands(
    names: string | Iterable<string>,
    shape: Shape = "",
    within?: Range,
  ): Generator<Command> {
    const wanted = new Set(typeof names === "string" ? [names] : names);
    // A whole number, so that the search stays in the engine's fast integer arithmetic.
    const end = within && within.to < this.code.length ? within.to : this.code.length;
    for (let next = this.nextNamed(wanted, within?.from ?? 0, end); next;) {
      const command = this.command(next, shape);
      if (command) yield command;
      next = this.nextNamed(wanted, next.to, end);
    }
  }

  /** The first control sequence named one of `names` that starts in `position`…`end`. */
  nextNamed(
    names: ReadonlySet<string>,
    position: number,
    end = this.code.length,
  ): ControlSequence | null {
    const pattern = usePattern(names);
    pattern.lastIndex = position;
    while (pattern.test(this.code)) {
      const from = pattern.lastIndex - 1;
      if (from >= end) break;
      const next = this.nextControlSequence(from);
      if (next && names.has(next.name)) return next;
      pattern.lastIndex = next ? next.to : from + 2;
    }
    return null;
  }

  /** The first of `commands`. */
  first(names: string | Iterable<string>, shape: Shape = "", within?: Range): Command | null {
    for (const command of this.commands(names, shape, within)) return command;
    return null;
  }

  private skipGap(position: number): number {
    if (this.gap === "none") return position;
    return (this.gap === "blanks" ? skipBlanks : skipSpace)(this.code, position);
  }

  private delimited(position: number, opener: string): Argument | null {
    const from = this.skipGap(position);
    const to = this.delimitedEnd(from, opener);
    return to < 0 ? null : this.argument(from, to, 1);
  }

  /** The end of the closed group that `opener` starts at `from`, or -1. */
  private delimitedEnd(from: number, opener: string): number {
    const close = this.code[from] === opener ? this.close(from) : -1;
    return close < 0 ? -1 : close + 1;
  }

  /** The end of the token at `from`, or -1 where there is none. */
  private tokenEnd(from: number): number {
    const first = this.code.at(from);
    if (first === "{") return this.delimitedEnd(from, "{");
    if (first === undefined || first === "}" || first === "]") return -1;
    return from + 1 + (commandNameAt(this.code, from)?.length ?? 0);
  }

  /** Whether every required argument of `shape` is there at `position`. */
  private fits(position: number, shape: Shape): boolean {
    let at = position;
    for (let index = 0; index < shape.length; index++) {
      const kind = shape[index];
      const from = this.skipGap(at);
      const end =
        kind === "t" ? this.tokenEnd(from) : this.delimitedEnd(from, kind === "o" ? "[" : "{");
      if (end >= 0) at = end;
      else if (kind !== "o") return false;
    }
    return true;
  }

  private argument(from: number, to: number, delimiter: number): Argument {
    const contentFrom = from + delimiter;
    const contentTo = to - delimiter;
    const text = this.text.slice(contentFrom, contentTo);
    return {
      from,
      to,
      contentFrom,
      contentTo,
      text,
      code: this.code.slice(contentFrom, contentTo),
    };
  }
}

/** A scanner for `source`, so that a reader can take a text or share its caller's scanner. */
export function scannerOf(source: string | Scanner): Scanner {
  return typeof source === "string" ? new Scanner(source) : source;
}

/** The scanner that `codeScanner` made last. */
let lastCode: Scanner | null = null;

/**
 * A scanner of `text` that passes over verbatim material and addresses as it does over comments.
 * The last one made is handed out again, so that the readers of one text (its definitions, its
 * visual walk) blank it and match its groups once.
 */
export function codeScanner(text: string): Scanner {
  if (lastCode?.text !== text) lastCode = new Scanner(text, { code: blankInert(text) });
  return lastCode;
}

/** Every uncommented use of one of `names` (without backslash) with the arguments of `shape`. */
export function findCommands(
  text: string,
  names: string | Iterable<string>,
  shape?: Shape,
): Command[] {
  return [...new Scanner(text).commands(names, shape)];
}

/** The first of `findCommands`. */
export function findCommand(
  text: string,
  names: string | Iterable<string>,
  shape?: Shape,
): Command | null {
  return new Scanner(text).first(names, shape);
}
