import type { EditorState, Range as Placed } from "@codemirror/state";
import { Decoration, type WidgetType } from "@codemirror/view";
import type { Block } from "@/latex/blocks/block";
import { lineEnd } from "@/latex/scan/lines";
import { mergeRanges, rangeAt, type Range } from "@/latex/scan/ranges";
import { fileSetup, projectData, type ProjectData } from "../context";
import { documentText } from "../source/syntax";
import { indentStyle, lineDecoration, NO_INDENT, type Indent } from "./line-style";
import { answerOf, isInline, type HiddenKind, type HiddenRange } from "./rendering";
import type { Rendering, Watch } from "./rendering";

/** Draws a block, or answers false to leave it to the next painter of its family. */
export type Painter = (drawing: Drawing, block: Block) => boolean;

/** A widget with an `indent` is given the style that sets it in as far as the lines around it. */
export interface IndentedWidget extends WidgetType {
  indent?: string;
}

/** The formula that the equation editor shows in place of the block that starts at `from`. */
export interface MathPreview {
  from: number;
  latex: string;
}

/** What a block passes on to those inside it. */
interface Frame {
  index: number;
  indent: Indent;
  /** What it has replaced, and where no other block is drawn. */
  taken: Range[];
}

const HIDDEN_LINES = Decoration.replace({ block: true });
const HIDDEN_TEXT = Decoration.replace({});

/**
 * The sheet on which painters draw, one block after another. Widgets get data and no positions,
 * because a drawing is moved through most edits instead of being made again.
 */
export class Drawing {
  readonly text: string;
  readonly project: ProjectData;
  readonly visualMode: boolean;
  readonly #decorations: Placed<Decoration>[] = [];
  /** Those that take no room of their own, which only the lines in view need. */
  readonly #inLines: Placed<Decoration>[] = [];
  readonly #lines = new Map<number, { indent: Indent; classes: string }>();
  readonly #hidden: HiddenRange[] = [];
  readonly #verbatim: Range[] = [];
  readonly #unindented: Range[] = [];
  readonly #watches: Watch[] = [];
  /** Widgets for the text, which a block that hides their place leaves out. */
  readonly #inText: Placed<Decoration>[] = [];
  /** The block being drawn, after those around it. */
  readonly #frames: Frame[] = [];
  /** A widget may also stand for the blocks that follow its own. */
  #takenTo = -1;
  /** While a painter is tried: the line styles as they were before it changed them. */
  #lineJournal: Map<number, { indent: Indent; classes: string } | undefined> | null = null;

  constructor(
    readonly state: EditorState,
    readonly blocks: readonly Block[],
    readonly preview: MathPreview | null,
  ) {
    this.text = documentText(state);
    this.project = state.facet(projectData);
    this.visualMode = state.facet(fileSetup).mode === "visual";
  }

  /** The index of the block being drawn. */
  get index(): number {
    return this.#frame.index;
  }

  /** Whether `range` is selected as a whole. The block is drawn again when the answer changes. */
  covers(range: Range): boolean {
    return this.#watch("covers", range);
  }

  /** Whether the selection reaches `range`. The block is drawn again when the answer changes. */
  touches(range: Range): boolean {
    return this.#watch("touches", range);
  }

  /** Like `touches`, but not for a selection that passes over `range`. */
  holdsCursor(range: Range): boolean {
    return this.#watch("holds", range);
  }

  /** Puts `widget` in the place of whole lines. */
  replace(
    lines: Range,
    widget: IndentedWidget | null,
    kind: HiddenKind = "edge",
    focus?: HiddenRange["focus"],
  ): void {
    const { from, to } = lines;
    if (widget) widget.indent = indentStyle(this.#frame.indent);
    this.mark(lines, widget ? Decoration.replace({ block: true, widget }) : HIDDEN_LINES);
    this.#hidden.push({ from, to, kind, block: this.index, focus });
    this.#frame.taken.push(lines);
    if (to > this.blocks[this.index].to) this.#takenTo = to;
  }

  /** Puts `widget` in the place of the lines before the body, or above a block that has none. */
  head(block: Block, widget: IndentedWidget | null = null): void {
    if (block.bodyFrom > block.from) this.replace({ from: block.from, to: block.headTo }, widget);
    else if (widget) this.#beside(block.from, widget, -1);
  }

  foot(block: Block, widget: IndentedWidget | null = null): void {
    if (block.bodyTo < block.to) this.replace({ from: block.footFrom, to: block.to }, widget);
    else if (widget) this.#beside(block.to, widget, 1);
  }

  /** Hides what opens an item, or puts `widget` in its place. The cursor keeps behind it. */
  marker(range: Range, widget?: WidgetType): void {
    this.#replaceText(range, "marker", widget);
  }

  /** Hides markup within a line, or puts `widget` in its place. */
  gap(range: Range, widget?: WidgetType): void {
    this.#replaceText(range, "gap", widget);
  }

  /** Adds a widget within a line, before (-1) or after (1) a cursor at `position`. */
  insert(position: number, widget: WidgetType, side: -1 | 1): void {
    this.#withinLine(Decoration.widget({ widget, side }).range(position));
  }

  /** Adds a widget before `position`, unless a block hides the line it stands on. */
  insertIntoText(position: number, widget: WidgetType): void {
    this.#inText.push(Decoration.widget({ widget, side: -1 }).range(position));
  }

  mark({ from, to }: Range, decoration: Decoration): void {
    this.#decorations.push(decoration.range(from, to));
  }

  /** Gives the lines of `range` the block's indentation and adds `classes` to them. */
  styleLines({ from, to }: Range, classes = ""): void {
    const { indent } = this.#frame;
    for (let line = from; line <= to; line = lineEnd(this.text, line) + 1) {
      if (this.#lineJournal && !this.#lineJournal.has(line))
        this.#lineJournal.set(line, this.#lines.get(line));
      const outer = this.#lines.get(line)?.classes;
      this.#lines.set(line, { indent, classes: outer ? `${outer} ${classes}` : classes });
    }
  }

  /** Lets the lines of `range` show their leading blanks, which are otherwise hidden. */
  keepBlanks({ from, to }: Range): void {
    this.#verbatim.push({ from, to });
  }

  /** Hides the leading blanks of the lines of `range`, which math otherwise keeps. */
  hideBlanks({ from, to }: Range): void {
    this.#unindented.push({ from, to });
  }

  /** Moves what the block draws from here on one step in, behind a bar. */
  inset(): void {
    const { list, inset } = this.#frame.indent;
    this.#frame.indent = { list, inset: inset + 1, rule: { list, inset } };
  }

  /**
   * Runs `paint`; when it throws, what it drew is taken back and the answer is false, so that the
   * block shows as its source and the rest of the document is drawn as usual.
   */
  attempt(paint: () => boolean): boolean {
    const lists = [
      this.#decorations,
      this.#inLines,
      this.#hidden,
      this.#verbatim,
      this.#unindented,
      this.#watches,
      this.#inText,
    ] as unknown[][];
    const lengths = lists.map((list) => list.length);
    const frame = this.#frame;
    const { indent } = frame;
    const taken = frame.taken.length;
    const takenTo = this.#takenTo;
    const journal = new Map<number, { indent: Indent; classes: string } | undefined>();
    const outerJournal = this.#lineJournal;
    this.#lineJournal = journal;
    try {
      return paint();
    } catch (failure) {
      lists.forEach((list, index) => (list.length = lengths[index]));
      for (const [line, before] of journal) {
        if (before) this.#lines.set(line, before);
        else this.#lines.delete(line);
      }
      frame.indent = indent;
      frame.taken.length = taken;
      this.#takenTo = takenTo;
      // The writer sees the block's source; the console keeps the fault for whoever mends it.
      console.error("A block couldn't be drawn and shows its source:", failure);
      return false;
    } finally {
      if (outerJournal)
        for (const [line, before] of journal)
          if (!outerJournal.has(line)) outerJournal.set(line, before);
      this.#lineJournal = outerJournal;
    }
  }

  /** Turns to the block at `index`. False when an earlier widget stands in its place. */
  begin(index: number): boolean {
    const { from, parent, listLevel } = this.blocks[index];
    while (this.#frames.length > 0 && this.#frame.index !== parent) this.#frames.pop();
    const outer = this.#frames.at(-1)?.indent ?? NO_INDENT;
    const holds = (range: Range) => range.from <= from && from <= range.to;
    const free = from > this.#takenTo && !this.#frames.some(({ taken }) => taken.some(holds));
    this.#frames.push({ index, indent: { ...outer, list: listLevel }, taken: [] });
    return free;
  }

  finish(drawn: readonly boolean[]): Rendering {
    for (const [line, { indent, classes }] of this.#lines) {
      this.#inLines.push(lineDecoration(indent, classes).range(line));
    }
    const hidden = this.#hidden.sort((a, b) => a.from - b.from);
    for (const widget of this.#inText) {
      const range = rangeAt(hidden, widget.from);
      if (!range || isInline(range)) this.#withinLine(widget);
    }
    return {
      blocks: this.blocks,
      drawn,
      decorations: Decoration.set(this.#decorations, true),
      inLines: Decoration.set(this.#inLines, true),
      hidden,
      verbatim: mergeRanges(this.#verbatim),
      unindented: mergeRanges(this.#unindented),
      watches: this.#watches,
    };
  }

  get #frame(): Frame {
    return this.#frames[this.#frames.length - 1];
  }

  #replaceText({ from, to }: Range, kind: HiddenKind, widget?: WidgetType): void {
    this.mark({ from, to }, widget ? Decoration.replace({ widget }) : HIDDEN_TEXT);
    this.#hidden.push({ from, to, kind, block: this.index });
  }

  /** A widget within a line that the editor's heights don't count on stays out of them. */
  #withinLine(placed: Placed<Decoration>): void {
    const { widget } = placed.value.spec as { widget: WidgetType };
    const takesRoom = widget.estimatedHeight >= 5 || widget.lineBreaks > 0;
    (takesRoom ? this.#decorations : this.#inLines).push(placed);
  }

  #beside(position: number, widget: IndentedWidget, side: -1 | 1): void {
    widget.indent = indentStyle(this.#frame.indent);
    this.#decorations.push(Decoration.widget({ widget, side, block: true }).range(position));
  }

  #watch(test: Watch["test"], { from, to }: Range): boolean {
    const answer = answerOf(test, { from, to }, this.state.selection);
    this.#watches.push({ from, to, test, answer });
    return answer;
  }
}

export function bodyOf({ bodyFrom, bodyTo }: Block): Range {
  return { from: bodyFrom, to: bodyTo };
}
