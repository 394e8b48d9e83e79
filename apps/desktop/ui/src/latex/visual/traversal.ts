import { commandNameAt, nameSet, skipBlanks } from "../scan/characters";
import { startsLine } from "../scan/lines";
import { rangeAt, type Range } from "../scan/ranges";
import type { ControlSequence } from "../scan/scanner";
import { verbCommandAt } from "../scan/verbatim";
import { isFormulaEnvironment, numberLabel, readFormula } from "../syntax/formulas";
import {
  contentOf,
  environmentName,
  unstarred,
  type NodeCursor,
  type NodeView,
  type SourceText,
} from "../syntax/nodes";
import { addCommand } from "./command-rules";
import { GROUP_STYLES } from "./declarations";
import { addTextGlyphs } from "./text-glyphs";
import { convertUnits } from "./units";
import type { Scope, Walker, WalkPlace } from "./walker";

/** Where a walk begins, and where it may end before the text does. */
export interface Course {
  /** A place of an earlier walk of the same text up to here, which the walker has gone on from. */
  from: number;
  /** Whether the walk can end at this place, as an earlier one goes on from there alike. */
  endsAt?: (place: WalkPlace) => boolean;
}

/** Whether `position` starts a paragraph: a blank line stands before it. */
function startsParagraph(text: string, position: number): boolean {
  if (position === 0 || text.charCodeAt(position - 1) !== 10) return false;
  let at = position - 2;
  while (at >= 0 && (text[at] === " " || text[at] === "\t")) at--;
  return at < 0 || text.charCodeAt(at) === 10;
}

/** Other extensions draw these. */
const FOREIGN_ENVIRONMENTS = nameSet(
  "tabular tabularx tabulary longtable array tikzpicture pgfpicture picture forest axis circuitikz mermaid algorithmic",
);

/** Visits the nodes of a tree in order and has each make its items. */
export class Traversal<Node extends NodeView> {
  /** The stretches met on the way that other extensions draw. */
  readonly foreign: Range[] = [];
  /** The places at the start of each paragraph of the top level that nothing reaches into. */
  readonly places: WalkPlace[] = [];
  /** The place where the walk ended before the text did, or null. */
  endedAt: WalkPlace | null = null;
  /** The text before this position has its items. */
  private consumed = 0;
  /** Filled in for each command met: the rules read it and keep nothing of it. */
  private readonly command: ControlSequence = { name: "", from: 0, to: 0 };
  private readonly source: SourceText;

  constructor(
    private readonly walker: Walker,
    private readonly spans: readonly Range[],
    private readonly claim: (node: Node) => boolean,
    private readonly course: Course = { from: 0 },
  ) {
    this.source = { sliceString: (from, to) => walker.text.slice(from, to) };
    this.consumed = course.from;
  }

  /** Walks the document's body, or all of a text that has none, from a cursor at the top. */
  walk(cursor: NodeCursor<Node>): void {
    const scope = { mono: false, quotations: 0, end: null };
    if (cursor.firstChild()) {
      do {
        if (
          cursor.name === "Environment" &&
          environmentName(this.source, cursor.node) === "document"
        )
          return this.topLevel(cursor, scope);
      } while (cursor.nextSibling());
      cursor.parent();
    }
    this.topLevel(cursor, scope);
  }

  /**
   * The children of the body, noting the places where a later walk may take up this one: at
   * the start of a paragraph, once what came before ends there.
   */
  private topLevel(cursor: NodeCursor<Node>, scope: Scope): void {
    if (!cursor.firstChild()) return;
    const { walker, course } = this;
    do {
      const { from } = cursor;
      if (from < course.from) continue;
      if (
        this.consumed <= from &&
        walker.reachesNoFurther(from) &&
        !rangeAt(this.spans, from) &&
        (scope.declared?.to ?? 0) <= from &&
        startsParagraph(walker.text, from)
      ) {
        const place = walker.place(from, this.foreign.length);
        this.places.push(place);
        if (from > course.from && course.endsAt?.(place)) {
          this.endedAt = place;
          break;
        }
      }
      this.visit(cursor, scope);
    } while (cursor.nextSibling());
    cursor.parent();
  }

  private children(cursor: NodeCursor<Node>, scope: Scope): void {
    if (!cursor.firstChild()) return;
    do this.visit(cursor, scope);
    while (cursor.nextSibling());
    cursor.parent();
  }

  private visit(cursor: NodeCursor<Node>, scope: Scope): void {
    const { walker } = this;
    const { from, to } = cursor;
    let start = Math.max(from, this.consumed);
    // Most texts skip nothing and have no spans, so each node checks the sizes first.
    for (
      let end = walker.skipped.size > 0 ? walker.skipped.get(start) : undefined;
      end !== undefined && end > start;
      end = walker.skipped.get(start)
    ) {
      start = this.consumed = end;
    }
    if (to <= start) return;
    if (this.spans.length > 0 && (rangeAt(this.spans, start)?.to ?? 0) >= to) return;
    if (cursor.name === "Text") this.consumed = addTextGlyphs(walker, start, to, scope.mono);
    else if (start > from) this.children(cursor, scope);
    else this.visitWhole(cursor, scope);
  }

  private visitWhole(cursor: NodeCursor<Node>, scope: Scope): void {
    const { walker } = this;
    const { text } = walker;
    const { from, to } = cursor;
    switch (cursor.name) {
      case "Command": {
        const { command } = this;
        command.name = text.slice(from + 1, to);
        command.from = from;
        command.to = to;
        this.consumed = addCommand(walker, command, scope);
        return;
      }
      case "Special":
        if (text[from] === "~") walker.glyph(from, to, "\u00a0");
        return;
      case "Comment":
        return this.comment(from, to);
      case "InlineMath":
      case "DisplayMath":
        return this.formula(cursor.node);
      case "Group":
        return this.group(cursor, scope);
      case "Environment":
        return this.environment(cursor, scope);
      case "VerbatimEnvironment":
        if (text.startsWith("\\begin{comment}", from)) this.consumed = walker.hide(from, to);
        else this.foreign.push({ from, to });
        return;
      case "VerbCommand":
        walker.wrap(
          cursor,
          verbCommandAt(text, from) ?? { contentFrom: from, contentTo: to },
          "mono",
        );
    }
  }

  private comment(from: number, to: number): void {
    const { walker } = this;
    const text = walker.text.slice(from, to).replace(/^%+/, "").trim();
    const line = startsLine(walker.text, from);
    const hasWords = /[\p{L}\p{N}]/u.test(text);
    if (hasWords || line)
      walker.add({ kind: "comment", from, to, text: hasWords ? text : "", line });
    else walker.glyph(from, to, "");
  }

  private formula(node: Node): void {
    const { walker } = this;
    const formula =
      (node.name === "InlineMath" || !this.claim(node)) && readFormula(this.source, node);
    if (!formula) return;
    const { from, to, contentFrom, contentTo, display } = formula;
    if (formula.latex === "" && (display || walker.text.slice(from, to).includes("\n"))) return;
    const latex = convertUnits(formula.latex, walker.units());
    walker.add({
      kind: "math",
      from,
      to,
      contentFrom,
      contentTo,
      latex,
      display,
      label: numberLabel(formula),
    });
  }

  private group(cursor: NodeCursor<Node>, outer: Scope): void {
    const { walker } = this;
    const { from, to } = cursor;
    const closed = walker.near.close(from) === to - 1;
    const opened = walker.opened.get(from);
    const scope = {
      mono: outer.mono,
      quotations: outer.quotations,
      end: closed ? to - 1 : null,
      ...opened,
    };
    if (closed && !opened) {
      const first = commandNameAt(walker.text, from + 1) ?? "";
      const style = GROUP_STYLES.get(first);
      this.consumed = style ? skipBlanks(walker.text, from + first.length + 2) : from + 1;
      walker.wrap(cursor, { contentFrom: this.consumed, contentTo: to - 1 }, style ?? "plain");
      scope.mono ||= style === "mono";
    }
    this.grouped(cursor, scope);
  }

  /** Walks a group's children, and leaves with the definitions in effect before it. */
  private grouped(cursor: NodeCursor<Node>, scope: Scope): void {
    const { walker } = this;
    const outer = walker.definitions;
    const outerAliases = walker.aliases;
    this.children(cursor, scope);
    walker.definitions = outer;
    walker.aliases = outerAliases;
  }

  private environment(cursor: NodeCursor<Node>, outer: Scope): void {
    const { walker } = this;
    const { node } = cursor;
    const name = environmentName(this.source, node);
    if (isFormulaEnvironment(name)) return this.formula(node);
    if (FOREIGN_ENVIRONMENTS.has(unstarred(name))) {
      this.foreign.push({ from: node.from, to: node.to });
      return;
    }
    const body = contentOf(node);
    let headEnd = walker.attachedEnd(body.from, 1, 2);
    if (name === "acronym") headEnd = walker.near.option(headEnd)?.to ?? headEnd;
    this.consumed = walker.hide(node.from, headEnd);
    this.grouped(cursor, {
      mono: outer.mono,
      quotations: outer.quotations,
      end: body.closed ? body.to : null,
    });
    if (body.closed && this.consumed <= body.to) this.consumed = walker.hide(body.to, node.to);
  }
}
