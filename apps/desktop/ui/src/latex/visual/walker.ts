import type { Aliases, Definition, Definitions } from "../readers/definitions";
import { skipBlanks } from "../scan/characters";
import { matchConditions } from "../scan/conditionals";
import { readDocumentClass, readPackages } from "../scan/document";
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

  /** Whether some rule knows the command `name` by its name. */
  knows(name: string): boolean {
    return this.byName.has(name);
  }

  /** The rules to try for the command `name`. */
  rulesFor(name: string): readonly Rule[] {
    return this.byName.get(name) ?? this.anyName;
  }
}

/** A reading of the whole text, made when first asked for; `made` tells whether it was. */
type Lazy<T> = (() => T) & { made: () => { value: T } | undefined };

function lazily<T>(make: () => T): Lazy<T> {
  let made: { value: T } | undefined;
  return Object.assign(() => (made ??= { value: make() }).value, { made: () => made });
}

/** Whether two readings are alike, also for maps; positions in them are compared as they are. */
function alike(a: unknown, b: unknown): boolean {
  const plain = (_key: string, value: unknown) =>
    value instanceof Map ? [...value] : value instanceof Set ? [...value] : value;
  return JSON.stringify(a, plain) === JSON.stringify(b, plain);
}

const DEFINITION_LINE =
  /^\s*\\(?:[gex]?def|(?:new|renew|provide)command|DeclareRobustCommand)(?![a-zA-Z])/;

function isDefinitionsFile(code: string): boolean {
  if (code.includes("\\documentclass") || code.includes("\\begin{document}")) return false;
  const lines = code.split("\n").filter((line) => /\S/.test(line));
  const definitions = lines.filter((line) => DEFINITION_LINE.test(line)).length;
  return definitions >= 3 && definitions >= 2 * (lines.length - definitions);
}

/**
 * Where a walk stood at the start of a paragraph that nothing before it reaches into, with what it
 * carries on from there: a walk of the same text may go on from here with the items before it.
 */
export interface WalkPlace {
  readonly position: number;
  /** How many items and foreign stretches the walk had made before it. */
  readonly items: number;
  readonly foreign: number;
  readonly footnotes: number;
  readonly usedAcronyms: ReadonlySet<string>;
  /** The definitions in effect there, which a `\let` outside any group changes from then on. */
  readonly definitions: Definitions | null;
  /** The commands that a `\let` made names for, which change as the definitions do. */
  readonly aliases: Aliases | null;
  readonly styles: number;
  readonly inOrder: boolean;
  readonly lastFrom: number;
  readonly lastTo: number;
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
  /** The furthest that an item, or a stretch the walk has yet to reach, ends so far. */
  private reach = 0;
  private lastPlace: WalkPlace | null = null;
  /** Those in effect where the walk is, kept as `definitions` are. */
  aliases: Aliases | null = null;

  readonly lineAt = lazily(() => lineNumbers(this.text));
  readonly language = lazily(() => documentLanguage(this.far, this.definitions));
  readonly units = lazily(() => unitOptions(this.far));
  readonly acronyms = lazily(() => acronymDefinitions(this.far, ""));
  readonly conditions = lazily(() => matchConditions(this.far));
  readonly showsDefinitions = lazily(() => this.depth === 0 && isDefinitionsFile(this.far.code));
  /**
   * Whether the text is a document whose text type has LaTeX's default OT1 encoding: it loads
   * neither `fontenc` with another encoding last nor `fontspec`. A text without a preamble doesn't
   * tell.
   */
  readonly ot1Encoded = lazily(() => {
    if (!readDocumentClass(this.far)) return false;
    const packages = readPackages(this.far);
    if (packages.some(({ name }) => name === "fontspec")) return false;
    const encoding = packages.findLast(({ name }) => name === "fontenc")?.options.at(-1);
    return (encoding ?? "OT1") === "OT1";
  });
  readonly hasShorthands = lazily(
    () =>
      ["german", "swiss"].includes(this.language()) &&
      !readPackages(this.far).some(({ name }) => name === "polyglossia"),
  );

  /**
   * Whether the readings of the whole text that either walk made, but for the conditions, came
   * out alike in `other`, so that what one walk made from them holds for the other too.
   */
  readsAlike(other: Walker): boolean {
    const pairs = [
      [this.language, other.language],
      [this.units, other.units],
      [this.acronyms, other.acronyms],
      [this.showsDefinitions, other.showsDefinitions],
      [this.hasShorthands, other.hasShorthands],
      [this.ot1Encoded, other.ot1Encoded],
    ] as const;
    return pairs.every(
      ([mine, theirs]) => (!mine.made() && !theirs.made()) || alike(mine(), theirs()),
    );
  }

  /** The conditions of the text that start at or after `position`, told from there. */
  conditionsFrom(position: number): string {
    const told: [number, string][] = [];
    for (const [from, { separators, fi }] of this.conditions()) {
      if (from < position) continue;
      const marks = separators.map((mark) => `${mark.name}@${mark.from - position}`);
      told.push([from, `${from - position}:${marks.join(",")}:${fi.from - position}`]);
    }
    return told
      .sort(([a], [b]) => a - b)
      .map(([, condition]) => condition)
      .join(";");
  }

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
    if (to > this.reach) this.reach = to;
  }

  /** Has the walk skip `from`…`to` once it gets there, as the items before it cover that. */
  skip(from: number, to: number): void {
    this.skipped.set(from, to);
    if (to > this.reach) this.reach = to;
  }

  /** Whether nothing the walk made so far reaches beyond `position`. */
  reachesNoFurther(position: number): boolean {
    return this.reach <= position;
  }

  /** Where the walk stands at `position`, which nothing before reaches beyond. */
  place(position: number, foreign: number): WalkPlace {
    const last = this.lastPlace;
    // The used acronyms only grow, so an equal count is the same set.
    const usedAcronyms =
      last?.usedAcronyms.size === this.usedAcronyms.size
        ? last.usedAcronyms
        : new Set(this.usedAcronyms);
    this.lastPlace = {
      position,
      items: this.items.length,
      foreign,
      footnotes: this.footnotes,
      usedAcronyms,
      definitions: this.definitions,
      aliases: this.aliases,
      styles: this.styles,
      inOrder: this.inOrder,
      lastFrom: this.lastFrom,
      lastTo: this.lastTo,
    };
    return this.lastPlace;
  }

  /** Takes up the walk of an earlier version of the text at `place`, with the items before it. */
  goOnFrom(place: WalkPlace, items: readonly VisualItem[]): void {
    for (const item of items) this.items.push(item);
    for (const key of place.usedAcronyms) this.usedAcronyms.add(key);
    this.footnotes = place.footnotes;
    this.definitions = place.definitions;
    this.aliases = place.aliases;
    this.styles = place.styles;
    this.inOrder = place.inOrder;
    this.lastFrom = place.lastFrom;
    this.lastTo = place.lastTo;
    this.reach = place.position;
    this.lastPlace = place;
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
    if (group.to > this.reach) this.reach = group.to;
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
