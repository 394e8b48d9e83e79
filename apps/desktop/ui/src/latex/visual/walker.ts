import type { Definition, Definitions } from "../readers/definitions";
import { skipBlanks } from "../scan/characters";
import { matchConditions } from "../scan/conditionals";
import { readPackages } from "../scan/document";
import { lineNumbers } from "../scan/lines";
import type { Range } from "../scan/ranges";
import { codeScanner, Scanner, type Argument, type ControlSequence } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { acronymDefinitions } from "./acronyms";
import type { Content, ItemOf, LayoutEffect, RenderNode, VisualItem, WrapStyle } from "./items";
import { documentLanguage } from "./language";
import { unitOptions } from "./units";

/** What holds for the text of one group or environment. */
export interface Scope {
  /** Monospaced text has no dashes or curly quotes. */
  mono: boolean;
  /** The number of `\enquote` around it. */
  quotations: number;
  /** Where it ends; null at the top level, where declarations end with their paragraph. */
  end: number | null;
  /** The item of its latest declaration. */
  declared?: ItemOf<"style">;
}

/** Makes the items for a command, and answers where the walk goes on; null when it doesn't apply. */
export type Rule = (walker: Walker, command: ControlSequence, scope: Scope) => number | null;

/** A rule with the names of the commands that it may draw, or "any" when that turns on the text. */
export type NamedRule = readonly [Rule, Iterable<string> | "any"];

/**
 * The rules that may draw each command, in the order in which they are tried. A text holds tens of
 * thousands of commands, and most rules know few names, so each command tries only its own.
 */
export class RuleBook {
  private readonly byName = new Map<string, Rule[]>();
  private readonly anyName: Rule[];

  constructor(rules: readonly NamedRule[]) {
    const sets = rules.map(([rule, names]) => ({
      rule,
      names: names === "any" ? null : new Set(names),
    }));
    this.anyName = sets.flatMap(({ rule, names }) => (names ? [] : [rule]));
    for (const { names } of sets) {
      for (const name of names ?? []) {
        if (this.byName.has(name)) continue;
        const fitting = sets.filter((entry) => !entry.names || entry.names.has(name));
        this.byName.set(
          name,
          fitting.map((entry) => entry.rule),
        );
      }
    }
  }

  /** The rules to try for the command `name`. */
  rulesFor(name: string): readonly Rule[] {
    return this.byName.get(name) ?? this.anyName;
  }
}

function lazily<T>(make: () => T): () => T {
  let made: { value: T } | undefined;
  return () => (made ??= { value: make() }).value;
}

const DEFINITION_LINE =
  /^\s*\\(?:[gex]?def|(?:new|renew|provide)command|DeclareRobustCommand)(?![a-zA-Z])/;

function isDefinitionsFile(code: string): boolean {
  if (code.includes("\\documentclass") || code.includes("\\begin{document}")) return false;
  const lines = code.split("\n").filter((line) => /\S/.test(line));
  const definitions = lines.filter((line) => DEFINITION_LINE.test(line)).length;
  return definitions >= 3 && definitions >= 2 * (lines.length - definitions);
}

/** The text being walked, what is known about it, and the items so far. */
export class Walker {
  readonly items: VisualItem[] = [];
  /** Reads arguments that start on the command's line. */
  readonly near: Scanner;
  /** Reads arguments that may start on later lines. */
  readonly far: Scanner;
  /** The groups, by position, whose braces an item covers and whose content is ordinary text. */
  readonly opened = new Map<number, Partial<Scope>>();
  /** The ends of the stretches further on that give no items, by their starts. */
  readonly skipped = new Map<number, number>();
  readonly usedAcronyms = new Set<string>();
  /** Where the last row of a definitions file ends, with the blanks after it. */
  rowsTo = -1;
  footnotes = 0;
  /** How many style items the declarations made. */
  styles = 0;
  /**
   * Whether each item came after the one before it in `byPlace` order, as they were added. A
   * declaration shortens its earlier style item later: with style items, the order must be read.
   */
  inOrder = true;
  private lastFrom = -1;
  private lastTo = 0;

  readonly lineAt = lazily(() => lineNumbers(this.text));
  readonly language = lazily(() => documentLanguage(this.far, this.definitions));
  readonly units = lazily(() => unitOptions(this.far));
  readonly acronyms = lazily(() => acronymDefinitions(this.far, ""));
  readonly conditions = lazily(() => matchConditions(this.far));
  readonly showsDefinitions = lazily(() => this.depth === 0 && isDefinitionsFile(this.far.code));
  readonly hasShorthands = lazily(
    () =>
      ["german", "swiss"].includes(this.language()) &&
      !readPackages(this.far).some(({ name }) => name === "polyglossia"),
  );

  constructor(
    readonly text: string,
    /** Those in effect where the walk is: a group's own definitions hold until its end. */
    public definitions: Definitions | null,
    readonly depth: number,
    /** The render nodes of a fragment of this text. */
    readonly render: (latex: string) => RenderNode[],
    /** The file of the text, for the definitions read in it. */
    readonly path = "",
  ) {
    // A fragment is read once; a document is also read for its definitions.
    this.far = depth === 0 ? codeScanner(text) : new Scanner(text, { code: blankInert(text) });
    this.near = this.far.withGap("blanks");
  }

  defines(name: string): boolean {
    return this.definitions?.has(name) ?? false;
  }

  /** Puts `definition` in effect until the walk leaves the group it stands in. */
  defineInGroup(definition: Definition): void {
    this.definitions = new Map(this.definitions ?? []).set(definition.name, definition);
  }

  /** Adds an item and answers its end. */
  add(item: VisualItem): number {
    this.follow(item.from, item.to);
    this.items.push(item);
    return item.to;
  }

  /** Notes an item of `from`…`to` at the end, read here where its kind is known to the engine. */
  private follow(from: number, to: number): void {
    if (from < this.lastFrom || (from === this.lastFrom && to > this.lastTo)) this.inOrder = false;
    this.lastFrom = from;
    this.lastTo = to;
  }

  glyph(from: number, to: number, text: string, word = false): number {
    return this.add({ kind: "glyph", from, to, text, word });
  }

  /** Adds a layout item that also takes the blanks after it. */
  layout({ from, to }: Range, effect: LayoutEffect, size = 0, label: string | null = null): number {
    return this.layoutAt(from, to, effect, size, label);
  }

  hide(from: number, to: number): number {
    return this.layoutAt(from, to, "hide", 0, null);
  }

  private layoutAt(
    from: number,
    to: number,
    effect: LayoutEffect,
    size: number,
    label: string | null,
  ): number {
    return this.add({ kind: "layout", from, to: skipBlanks(this.text, to), effect, size, label });
  }

  wrap({ from, to }: Range, { contentFrom, contentTo }: Content, style: WrapStyle): ItemOf<"wrap"> {
    const item: ItemOf<"wrap"> = {
      kind: "wrap",
      from,
      to,
      contentFrom,
      contentTo,
      style,
      level: null,
      option: null,
    };
    this.follow(from, to);
    this.items.push(item);
    return item;
  }

  nodes({ from, to }: Range, nodes: RenderNode[], definition?: Definition): number {
    const variant = nodes.some((node) => node.kind === "box") ? "block" : "inline";
    return this.add({
      kind: "render",
      from,
      to,
      nodes,
      variant,
      ...(definition && { definition }),
    });
  }

  /** Has the content of `group` walked as text, and answers where the walk goes on for that. */
  enter(group: Argument, scope: Partial<Scope> = {}): number {
    this.opened.set(group.from, scope);
    return group.from;
  }

  /** The position after the `{}` at `position`, if there is one. */
  afterEmptyGroup(position: number): number {
    return this.text.startsWith("{}", position) ? position + 2 : position;
  }

  /** The position after the star at `position`, if there is one. */
  afterStar(position: number): number {
    return this.text[position] === "*" ? position + 1 : position;
  }

  /** Where the arguments of `attached` end, found without reading them. */
  attachedEnd(position: number, options: number, groups: number): number {
    const { code } = this.far;
    let at = position;
    for (let left = options; left > 0 && code[at] === "["; left--) {
      const close = this.far.close(at);
      if (close < 0) break;
      at = close + 1;
    }
    for (let left = groups; left > 0 && code[at] === "{"; left--) {
      const close = this.far.close(at);
      if (close < 0) break;
      at = close + 1;
    }
    return at;
  }

  /** The arguments that follow `position` without a gap: at most so many `[…]`, then so many `{…}`. */
  attached(position: number, options: number, groups: number): Argument[] {
    const found: Argument[] = [];
    let at = position;
    // Where one of a kind is missing, so are the others of that kind.
    for (let left = options; left > 0; left--) {
      const option = this.near.option(at);
      if (option?.from !== at) break;
      found.push(option);
      at = option.to;
    }
    for (let left = groups; left > 0; left--) {
      const group = this.near.group(at);
      if (group?.from !== at) break;
      found.push(group);
      at = group.to;
    }
    return found;
  }
}
