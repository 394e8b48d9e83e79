/**
 * Draws the visual items of the text in view: styled headings and text, typeset formulas, chips
 * for citations and references, macro values. In `blocks` mode the source of a piece comes back
 * when the cursor touches it; in `visual` mode markup stays hidden and the cursor steps over it.
 */
import {
  EditorSelection,
  EditorState,
  type Extension,
  type Range as Placed,
} from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import { MessageSquare } from "lucide";
import { element, withAttributes } from "@/kit/element";
import { iconElement } from "@/kit/icon";
import { drawMath } from "@/kit/math/draw-math";
import type { Definition } from "@/latex/readers/definitions";
import type { Range } from "@/latex/scan/ranges";
import type { ItemOf, VisualItem } from "@/latex/visual/items";
import { changedLabels, namesAny } from "../blocks/changed-labels";
import { projectData } from "../context";
import { citationText, referenceText } from "../inline/chip-text";
import { chipElement, drawNodes } from "../inline/draw-nodes";
import { widget } from "../inline/widget";
import { commandNameAt, skipBlanks } from "@/latex/scan/characters";
import { labelsHeading } from "@/latex/visual/heading-labels";
import { markupLabel } from "@/latex/visual/markup-label";
import { LINE_BREAK, quietPieces, testedEnd } from "@/latex/visual/quiet-markup";
import { collapsedBlanks } from "./collapsed-blanks";
import { pieceKeys } from "./piece-keys";
import {
  foldedLinesOf,
  inNote,
  lineLook,
  notesTookOthers,
  onOpenGap,
  orphaned,
  openedLines,
} from "./folded-lines";
import { cardOf, hoverCards } from "./hover-cards";
import { closingMarkup } from "./closing-markup";
import { editFormulaAt, mathInput } from "./math-input";
import { quietLines } from "./quiet-lines";
import { revealOnPress } from "./reveal-press";
import { isSetup, multiLineSetups, setupLabel, spansLines } from "./setup-lines";
import { inside, touches } from "./selection-reach";
import { pushRight } from "./right-aligned";
import { headingEnter, wrapKeeping } from "./wrap-keeping";
import { revealedItem, revealItem, typedOf, typedRanges } from "./typed-ranges";
import { foundItem, foundOf } from "./found-ranges";
import { drawnHeads, frozenHeadsOf, headsThawed, heldHeads } from "./frozen-heads";
import { searchFinding } from "./search-finding";
import { openFootnotePopover } from "../inline/footnote-popover";
import { openDefinition, openMacroPopover } from "../inline/macro-popover";
import { openReferencePopover } from "../inline/reference-popover";
import { itemsWithin, rereadItems, visualItems } from "./visual-items";
import { blocksGroupStyle } from "@/latex/visual/declarations";
import { declaredStyle, headingClasses, wrapClass } from "./looks";

export type RichMode = "blocks" | "visual";

const HIDDEN = Decoration.replace({});
const NO_SELECTION = EditorSelection.single(-1);
/** Opens before a widget at the same place, so that it holds the widget instead of breaking. */
const NO_WRAP = Decoration.mark({ class: "cm-nowrap", inclusiveStart: true });

/** The punctuation after a piece that stays with it, and one blank after that. */
const CLOSING_MARKS = /^[.,;:!?)\]}'’”]+ ?/;

/** The marks after which, or before which, a chip stands without room beside it. */
const TIGHT_BEFORE = /^[([„“«'`"]$/;
const TIGHT_AFTER = /^[.,;:!?)\]“”»'"]$/;

/** A macro's value longer than this is drawn so that it may wrap. */
const LONG_VALUE = 48;

/** The layout that is drawn at its size: as high, or for horizontal space and rules as wide. */
const SIZED_LAYOUT = new Set(["space", "fill", "break", "hspace", "rule"]);

/** The layout that Visual mode draws; the rest only hides. */
const LAYOUT_EFFECTS = new Set([...SIZED_LAYOUT, "page", "separator", "hfill"]);

/** How the source of a found piece is marked, by kind. */
const FOUND_LOOKS: Partial<Record<VisualItem["kind"], string>> = {
  math: " cm-visual-math-source",
  comment: " cm-visual-comment-source",
  layout: " cm-visual-layout-source",
};

/**
 * The text symbols that Blocks mode shows otherwise than Visual mode: dots and dashes as they are
 * typed, and a low double quote, which Visual mode names as a command.
 */
const BLOCKS_SYMBOLS: ReadonlyMap<string, string> = new Map(
  Object.entries({
    ldots: "...",
    dots: "...",
    textellipsis: "...",
    textemdash: "–",
    quotedblbase: "„",
  }),
);

/** The length up to which a formula's source is kept on one row. */
const SHORT_SOURCE = 40;

/** How far after a conditional's test the commands that it compares are sought. */
const TESTED_REACH = 160;

/** How long the typing pauses before moved items are checked by a new walk. */
const PAUSE_MS = 600;

interface Drawn extends Range {
  decorations: DecorationSet;
  /** What the cursor steps over as one unit. */
  atomic: DecorationSet;
}

/** Whether the selection is exactly the piece. */
function selected(selection: EditorSelection, from: number, to: number): boolean {
  const { main } = selection;
  return selection.ranges.length === 1 && main.from === from && main.to === to;
}

/** Selects a chip's citation or reference and opens the popover that edits it. */
function openChip(view: EditorView, kind: "cite" | "ref", from: number, to: number): void {
  view.dispatch({
    selection: { anchor: from, head: to },
    effects: openReferencePopover.of({ kind, from, to }),
    userEvent: "select.pointer",
  });
}

/**
 * A press on a macro drawn as its value opens its popover, with Ctrl its definition. `length` is
 * that of the macro's source, since the element may have moved with the text.
 */
function pressMacro(view: EditorView, root: HTMLElement, definition: Definition, length: number) {
  root.addEventListener("mousedown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    if (event.ctrlKey || event.metaKey) return openDefinition(view.state, definition);
    const from = view.posAtDOM(root);
    view.dispatch({
      selection: { anchor: from, head: from + length },
      effects: openMacroPopover.of({ from, to: from + length, definition, selected: true }),
      userEvent: "select.pointer",
    });
  });
  // A double click would select a word of the value behind the popover.
  root.addEventListener("dblclick", (event) => event.preventDefault());
}

function noteText(view: EditorView, item: ItemOf<"cite">) {
  const texts = item.notes.map(({ from, to }) => view.state.sliceDoc(from, to).trim());
  const [prenote, postnote] = texts.length >= 2 ? texts : [null, texts.at(0) ?? null];
  return { prenote: item.prenote ?? prenote, postnote };
}

/** What a layout command does: space as high, or as wide, as it makes, a rule, a break. */
function layoutMark({ effect, size, label }: ItemOf<"layout">): HTMLElement {
  const mark = element("span", `cm-visual-layout cm-visual-${effect}`);
  const extent = effect === "hspace" || effect === "rule" ? "width" : "height";
  if (SIZED_LAYOUT.has(effect)) mark.style.setProperty(extent, `${size}em`);
  if (label) mark.title = label;
  mark.setAttribute("aria-hidden", "true");
  return mark;
}

/**
 * Blocks mode's names for a drawn value: a macro's value, framed as a whole when its body boxes
 * it, and an acronym that has no entry.
 */
function blocksValue(root: HTMLElement, item: ItemOf<"render">): void {
  for (const unknown of root.querySelectorAll(".cm-visual-acronym-unknown"))
    unknown.classList.replace("cm-visual-acronym-unknown", "cm-blocks-acronym-undefined");
  if (!item.definition) return;
  root.classList.add("cm-blocks-macro");
  if (item.variant !== "block") return;
  root.classList.add("cm-blocks-macro-boxed");
  for (const box of root.querySelectorAll(":scope > .cm-visual-box"))
    box.replaceWith(...box.childNodes);
}

class Drawing {
  readonly decorations: Placed<Decoration>[] = [];
  readonly atomic: Placed<Decoration>[] = [];
  /** The end of the last piece drawn as a widget: nothing inside it is drawn again. */
  private covered = -1;
  /** The last heading drawn, whose label on the same line Blocks mode hides. */
  private heading: ItemOf<"wrap"> | null = null;
  /** Where Visual mode's user typed, and the cursors there. */
  private readonly typed: readonly Range[];
  private readonly heads: readonly number[];
  /** Where a search in Visual mode found matches. */
  private readonly found: readonly Range[];

  constructor(
    private readonly view: EditorView,
    private readonly mode: RichMode,
  ) {
    this.typed = mode === "visual" ? typedOf(view.state) : [];
    this.found = foundOf(view.state);
    this.heads = view.hasFocus ? drawnHeads(view.state) : [];
  }

  /**
   * Whether a piece shows its source: in Blocks mode when the selection reaches inside it, in
   * Visual mode when a cursor stands in it and the user typed into it.
   */
  private revealed(item: VisualItem): boolean {
    if (this.mode === "visual") return revealedItem(this.typed, this.heads, item);
    return inside(this.selection, item.from, item.to);
  }

  /** Whether Visual mode leaves the line of `item` as it is written, drawing nothing on it. */
  private onOpenGap(item: VisualItem): boolean {
    return this.mode === "visual" && item.kind !== "style" && onOpenGap(this.view.state, item.from);
  }

  /**
   * An editor without the focus, such as an included file shown in place, reveals nothing; while
   * a mouse button is held, what the press found stays revealed, so that a drag doesn't reflow.
   */
  private get selection(): EditorSelection {
    if (!this.view.hasFocus) return NO_SELECTION;
    const held = heldHeads(this.view.state);
    if (!held || held.length === 0) return this.view.state.selection;
    return EditorSelection.create(held.map((head) => EditorSelection.cursor(head)));
  }

  private hide(from: number, to: number): void {
    if (from >= to) return;
    // A view's layer may not hide a line break: what is hidden goes line by line, the breaks stay.
    const { doc } = this.view.state;
    for (let at = from, line = doc.lineAt(from); at < to; line = doc.lineAt(at)) {
      const end = Math.min(to, line.to);
      if (end > at) {
        this.decorations.push(HIDDEN.range(at, end));
        if (this.mode === "visual") this.atomic.push(HIDDEN.range(at, end));
      }
      at = line.to + 1;
    }
  }

  private mark(from: number, to: number, className: string, style?: string): void {
    if (from >= to || !className) return;
    const attributes = style ? { style } : undefined;
    this.decorations.push(Decoration.mark({ class: className, attributes }).range(from, to));
  }

  /** A piece that is selected whole is drawn so. A piece with a hover card has no title. */
  private replace(item: VisualItem, looks: readonly unknown[], draw: () => HTMLElement): void {
    // A drawing may not stand in for a line break; such a piece shows its source.
    const { doc } = this.view.state;
    if (doc.lineAt(item.from).number !== doc.lineAt(item.to).number) return this.source(item);
    const chosen = selected(this.selection, item.from, item.to);
    const drawChosen = () => {
      const root = draw();
      if (cardOf(this.view.state, item))
        for (const titled of [root, ...root.querySelectorAll("[title]")])
          titled.removeAttribute("title");
      if (chosen)
        root.classList.add(
          "cm-visual-selected",
          ...(item.kind === "math" ? ["cm-math-selected"] : []),
        );
      return root;
    };
    const decoration = Decoration.replace({
      widget: widget([...looks, this.mode, chosen], drawChosen),
    });
    this.decorations.push(decoration.range(item.from, item.to));
    this.atomic.push(decoration.range(item.from, item.to));
    this.covered = item.to;
  }

  /**
   * Keeps the punctuation that touches a chip or formula, and one blank after it, on its line.
   */
  private keepTogether(item: VisualItem): void {
    const { doc } = this.view.state;
    const before = /[([`‘“]*$/.exec(doc.sliceString(Math.max(0, item.from - 40), item.from));
    const after = CLOSING_MARKS.exec(doc.sliceString(item.to, item.to + 40));
    const from = item.from - (before?.[0].length ?? 0);
    const to = item.to + (after?.[0].length ?? 0);
    if (from < item.from || to > item.to) this.decorations.push(NO_WRAP.range(from, to));
  }

  private source(item: VisualItem, extra = ""): void {
    this.mark(item.from, item.to, `cm-visual-source${extra}`);
  }

  /**
   * A piece that a search found a match in shows its source, whatever else it would show; layout
   * shows its source and then what it does, and text keeps its look.
   */
  private drawnFound(item: VisualItem): boolean {
    if (item.kind === "wrap" || item.kind === "style" || item.kind === "hint") return false;
    if (!foundItem(this.found, item)) return false;
    const extra = FOUND_LOOKS[item.kind] ?? "";
    this.source(item, extra);
    if (item.kind !== "layout") return true;
    const { doc } = this.view.state;
    const line = doc.lineAt(item.from);
    const onGap = lineLook(this.view.state, line.from, line.to) === "hidden";
    if (onGap && (item.effect === "space" || item.effect === "fill")) return true;
    if (LAYOUT_EFFECTS.has(item.effect)) {
      const { effect, size, label } = item;
      const drawn = widget(["layout", effect, size, label], () => layoutMark(item));
      this.decorations.push(Decoration.widget({ widget: drawn, side: 1 }).range(item.to));
    }
    return true;
  }

  draw(item: VisualItem): void {
    if (item.from < this.covered || this.onOpenGap(item)) return;
    if (this.drawnFound(item)) return;
    switch (item.kind) {
      case "wrap":
        return this.wrap(item);
      case "math":
        return this.math(item);
      case "cite":
      case "ref":
        return this.chip(item);
      case "style": {
        const style = this.mode === "blocks" ? item.blocks : item.style;
        return this.mark(
          item.from,
          item.to,
          `cm-${this.mode}-styled`,
          declaredStyle(style, this.mode),
        );
      }
      case "macro":
        return this.macro(item);
      case "render":
        return this.render(item);
      case "comment":
        if (this.mode === "visual" && !item.line) return this.remark(item);
        return this.mark(item.from, item.to, `cm-${this.mode}-comment`);
      default:
        if (this.mode === "visual") this.visualOnly(item);
        else this.blocksOnly(item);
    }
  }

  private wrap(item: ItemOf<"wrap">): void {
    const { from, to, contentFrom, contentTo, level } = item;
    if (level !== null) this.heading = item;
    if (this.mode === "blocks" && touches(this.selection, from, to)) {
      if (level !== null) this.mark(from, to, `cm-source-heading cm-rendered-heading-${level}`);
      return;
    }
    const declared = this.mode === "blocks" && this.view.state.sliceDoc(from, from + 2) === "{\\";
    if (declared) {
      // A group that starts with a declaration, as in `{\bf …}`, shows it as a dot.
      this.hide(from, from + 1);
      this.quiet(from + 1, this.view.state.sliceDoc(from + 1, contentFrom));
    } else this.hideMarkup(from, contentFrom);
    this.hideMarkup(contentTo, to);
    if (level !== null) this.mark(contentFrom, contentTo, headingClasses(level, this.mode));
    else if (declared && item.style !== "plain") {
      const name = commandNameAt(this.view.state.sliceDoc(from, contentFrom), 1) ?? "";
      const style = declaredStyle(blocksGroupStyle(name), "blocks");
      this.mark(contentFrom, contentTo, "cm-blocks-styled", style);
      this.keepLastWord(item);
    } else {
      const active =
        this.mode === "visual" &&
        item.style !== "plain" &&
        this.selection.ranges.some(({ head }) => head >= contentFrom && head <= contentTo);
      const className = wrapClass(item.style, this.mode);
      this.mark(contentFrom, contentTo, active ? `${className} cm-visual-active` : className);
      this.keepLastWord(item);
    }
  }

  /** Markup that a search found a match in stays in sight. */
  private hideMarkup(from: number, to: number): void {
    if (!foundItem(this.found, { from, to })) this.hide(from, to);
  }

  /** The punctuation right after styled text stays on the row of the text's last word. */
  private keepLastWord({ contentFrom, contentTo, to }: ItemOf<"wrap">): void {
    const { doc } = this.view.state;
    const after = CLOSING_MARKS.exec(doc.sliceString(to, to + 40));
    if (!after) return;
    const word = /\S*$/.exec(doc.sliceString(contentFrom, contentTo))?.[0].length ?? 0;
    this.decorations.push(NO_WRAP.range(contentTo - word, to + after[0].length));
  }

  private math(item: ItemOf<"math">): void {
    const shown =
      this.mode === "blocks" ? touches(this.selection, item.from, item.to) : this.revealed(item);
    // A short formula's source stays on the row where it was drawn, so that the cursor that
    // brought it back is seen to arrive there.
    if (!item.display && (!shown || item.to - item.from <= SHORT_SOURCE)) this.keepTogether(item);
    if (shown) return this.source(item, " cm-visual-math-source");
    const { macros, labels } = this.view.state.facet(projectData);
    const number = item.label === null ? null : (labels.get(item.label) ?? null);
    this.replace(item, ["math", item.latex, item.display, number, macros], () => {
      const kind = item.display ? "cm-math-display" : "cm-math-inline";
      const root = element("span", `cm-math ${kind}`);
      root.classList.toggle("cm-math-editable", this.mode === "visual");
      const formula = element("span", "cm-math-formula");
      if (item.latex.trim()) drawMath(formula, item.latex, { display: item.display, macros });
      else {
        root.classList.add("cm-math-empty");
        formula.textContent = "Equation";
      }
      root.setAttribute("role", "img");
      root.setAttribute("aria-label", item.latex.trim() || "Empty equation");
      root.append(formula);
      if (number !== null) root.append(element("span", "cm-math-number", `(${number})`));
      // Visual mode edits a formula by a click; Blocks mode shows its source, and edits with Alt.
      if (this.mode === "visual") root.title = "Click to edit";
      root.addEventListener("mousedown", (event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        const from = this.view.posAtDOM(root);
        const contentFrom = from + (item.contentFrom - item.from);
        const to = from + (item.to - item.from);
        if (this.mode === "visual" || event.altKey) {
          this.view.dispatch({
            selection: { anchor: from, head: to },
            userEvent: "select.pointer",
          });
          return editFormulaAt(this.view, contentFrom);
        }
        // The cursor lands where the click was, at the side of the formula nearest to it.
        const clicked = this.view.posAtCoords({ x: event.clientX, y: event.clientY }, false);
        const anchor = Math.min(Math.max(clicked, from), to);
        this.view.dispatch({ selection: { anchor }, userEvent: "select.pointer" });
        this.view.focus();
      });
      return root;
    });
  }

  private chip(item: ItemOf<"cite"> | ItemOf<"ref">): void {
    if (this.revealed(item)) return this.source(item);
    const { state } = this.view;
    const text =
      item.kind === "cite"
        ? citationText(
            state,
            { keys: item.keys, command: item.format ?? item.command, ...noteText(this.view, item) },
            item.from,
          )
        : referenceText(state, item);
    this.keepTogether(item);
    // A citation's hover card tells what a title would.
    const title = item.kind === "cite" ? null : text.title;
    const { doc } = state;
    const neighbours =
      doc.sliceString(item.from - 1, item.from) + doc.sliceString(item.to, item.to + 1);
    this.replace(item, [item.kind, text.text, title, text.resolved, neighbours], () => {
      const chip = chipElement(item.kind, text);
      chip.classList.toggle(
        "cm-chip-tight-start",
        TIGHT_BEFORE.test(doc.sliceString(item.from - 1, item.from)),
      );
      chip.classList.toggle(
        "cm-chip-tight-end",
        TIGHT_AFTER.test(doc.sliceString(item.to, item.to + 1)),
      );
      if (title) chip.title = `${title}\nDouble-click to edit the source`;
      chip.tabIndex = -1;
      chip.setAttribute("role", "button");
      chip.addEventListener("mousedown", (event) => {
        if (event.button !== 0 || event.shiftKey) return;
        event.preventDefault();
        const from = this.view.posAtDOM(chip);
        const to = from + (item.to - item.from);
        if (this.mode === "visual") return openChip(this.view, item.kind, from, to);
        const box = chip.getBoundingClientRect();
        const anchor = event.clientX < box.left + box.width / 2 ? from : to;
        this.view.dispatch({ selection: { anchor }, userEvent: "select.pointer" });
        this.view.focus();
      });
      chip.addEventListener("keydown", (event) => {
        if (event.code !== "Enter" && event.code !== "Space") return;
        event.preventDefault();
        const from = this.view.posAtDOM(chip);
        openChip(this.view, item.kind, from, from + (item.to - item.from));
      });
      chip.addEventListener("dblclick", (event) => {
        event.preventDefault();
        const at = this.view.posAtDOM(chip);
        const end = at + (item.to - item.from) - 1;
        this.view.dispatch({
          selection: { anchor: end },
          effects: revealItem.of({ from: at, to: end + 1 }),
          userEvent: "select.pointer",
        });
        this.view.focus();
      });
      return chip;
    });
  }

  /**
   * A comment after text, which the page doesn't print, is a small mark in Visual mode, and the
   * blanks before it go; the cursor in it shows its source. A bare `%` only joins lines, and a
   * comment that a note tells goes as well.
   */
  private remark(item: ItemOf<"comment">): void {
    const { state } = this.view;
    const { doc } = state;
    const blanks = /[ \t]*$/.exec(doc.sliceString(doc.lineAt(item.from).from, item.from));
    const line = doc.lineAt(item.from);
    const look = lineLook(this.view.state, line.from, line.to);
    if (look === "opened" || this.revealed(item))
      return this.source(item, " cm-visual-comment-source");
    this.hide(item.from - (blanks?.[0].length ?? 0), item.from);
    // A remark nearby tells the comment of a gap line, or of a line that another layer draws.
    const told = look === "hidden" || orphaned(state, item.from) || inNote(state, item.from);
    if (!item.text || told) return this.hide(item.from, item.to);
    this.replace(item, ["comment", item.text], () => {
      const mark = element("span", "cm-visual-comment", iconElement(MessageSquare, 13));
      mark.title = item.text;
      mark.setAttribute("role", "img");
      mark.setAttribute("aria-label", `Comment: ${item.text}`);
      revealOnPress(this.view, mark, item.to - item.from);
      return mark;
    });
  }

  private macro(item: ItemOf<"macro">): void {
    if (this.revealed(item)) return;
    const { definition } = item;
    this.replace(item, ["macro", item.text, definition.path, definition.line], () => {
      const value = element("span", `cm-${this.mode}-macro`, item.text || item.name);
      value.classList.toggle(`cm-${this.mode}-macro-empty`, !item.text);
      value.classList.toggle("cm-visual-macro-long", item.text.length > LONG_VALUE);
      pressMacro(this.view, value, definition, item.to - item.from);
      return value;
    });
  }

  private render(item: ItemOf<"render">): void {
    if (this.revealed(item)) return this.source(item);
    const { state } = this.view;
    this.replace(item, ["render", item.nodes, state.facet(projectData)], () => {
      const root = element("span", `cm-visual-render cm-visual-render-${item.variant}`);
      root.append(...drawNodes(state, item.nodes));
      if (this.mode === "blocks") blocksValue(root, item);
      if (item.definition) {
        root.classList.add("cm-visual-render-macro");
        pressMacro(this.view, root, item.definition, item.to - item.from);
      } else revealOnPress(this.view, root, item.to - item.from);
      return root;
    });
  }

  private visualOnly(item: VisualItem): void {
    const revealed = this.revealed(item);
    switch (item.kind) {
      case "glyph":
        // A line break stays one, so that the lines of the source stay the lines on screen.
        if (this.view.state.sliceDoc(item.from, item.to).includes("\n")) return;
        if (item.word && revealed) return this.source(item);
        if (!item.text) return this.hide(item.from, item.to);
        return this.replace(item, ["glyph", item.text], () =>
          element("span", "cm-visual-glyph", item.text),
        );
      case "layout": {
        // The line that the user works on or opened shows its markup as it is.
        const line = this.view.state.doc.lineAt(item.from);
        const look = lineLook(this.view.state, line.from, line.to);
        if (look === "opened") return this.source(item, " cm-visual-layout-source");
        if (item.effect === "hide" || look === "hidden") return this.hide(item.from, item.to);
        const { effect, size, label } = item;
        return this.replace(item, ["layout", effect, size, label], () => layoutMark(item));
      }
      case "footnote":
        if (revealed) return this.source(item);
        return this.replace(item, ["footnote", item.number], () => {
          const number = element("sup", "cm-visual-footnote", String(item.number));
          const text = this.view.state.sliceDoc(item.contentFrom, item.contentTo).trim();
          number.title = `Footnote ${item.number}\n${text || "Empty"}`;
          number.setAttribute("aria-label", `Footnote ${item.number}`);
          number.addEventListener("mousedown", (event) => {
            if (event.button !== 0) return;
            event.preventDefault();
            const from = this.view.posAtDOM(number);
            const target = { from, to: from + (item.to - item.from) };
            this.view.dispatch({
              selection: { anchor: target.from, head: target.to },
              effects: openFootnotePopover.of(target),
              userEvent: "select.pointer",
            });
          });
          return number;
        });
      case "command":
      case "label":
        if (revealed) return this.source(item);
        return this.replace(item, [item.kind, this.view.state.sliceDoc(item.from, item.to)], () => {
          const tag = this.tag(item);
          revealOnPress(this.view, tag, item.to - item.from);
          return tag;
        });
      case "hint":
        return void this.decorations.push(
          Decoration.widget({
            widget: widget(["hint", item.text], () =>
              withAttributes(element("span", "cm-visual-placeholder cm-visual-hint", item.text), {
                "aria-hidden": "true",
              }),
            ),
            side: 1,
          }).range(item.from),
        );
    }
  }

  /** A command shown by its name and what it was given; a label by its name. */
  private tag(item: ItemOf<"command"> | ItemOf<"label">): HTMLElement {
    const source = this.view.state.sliceDoc(item.from, item.to);
    const root = element("span", `cm-visual-${item.kind}`);
    root.title = source.length > 120 ? `${source.slice(0, 118)}...` : source;
    if (item.kind === "label") {
      root.append(element("span", "cm-visual-command-name", item.name));
      return root;
    }
    const name = item.display.startsWith("\\") ? item.display : `\\${item.display}`;
    root.append(element("span", "cm-visual-command-name", name));
    if (item.detail) {
      const braced = /^[[{]/.test(item.detail) ? item.detail : `{${item.detail}}`;
      root.append(element("span", "cm-visual-command-detail", braced));
    }
    return root;
  }

  /** A command that Blocks mode draws as nothing else: a dot, or "↵", with what it says. */
  private quiet(from: number, source: string): void {
    for (const { sign, hidden } of quietPieces(source)) {
      const className = `cm-blocks-glyph ${sign.text === LINE_BREAK ? "cm-blocks-glyph-break" : "cm-blocks-glyph-dot"}`;
      const drawn = widget(["sign", sign.text], () => element("span", className, sign.text));
      this.decorations.push(
        Decoration.replace({ widget: drawn }).range(from + sign.from, from + sign.to),
      );
      for (const range of hidden) this.hide(from + range.from, from + range.to);
    }
  }

  /**
   * The end of a test with the commands it compares, such as `\ifnum\mode`, and the blanks after
   * them: they are markup with the test and not drawn on their own.
   */
  private testedTo(item: ItemOf<"layout">): number {
    const { doc } = this.view.state;
    const reach = Math.min(doc.lineAt(item.from).to, item.to + TESTED_REACH);
    const line = doc.sliceString(item.from, reach);
    const tested = testedEnd(line);
    return tested === null ? item.to : Math.max(item.to, item.from + skipBlanks(line, tested));
  }

  /** Whether `label` stands behind the last heading on its line, and nothing else. */
  private labelsHeading(label: ItemOf<"label">): boolean {
    const { heading } = this;
    if (!heading) return false;
    const line = this.view.state.doc.lineAt(label.from);
    if (heading.from < line.from || label.to > line.to) return false;
    const at = (position: number) => position - line.from;
    return labelsHeading(line.text, at(heading.to), at(label.from), at(label.to));
  }

  private blocksOnly(item: VisualItem): void {
    if (item.kind === "label" && this.heading && this.labelsHeading(item)) {
      if (touches(this.selection, this.heading.from, item.to))
        return this.mark(item.from, item.to, "cm-blocks-markup");
      this.decorations.push(HIDDEN.range(item.from, item.to));
      this.atomic.push(HIDDEN.range(item.from, item.to));
      return;
    }
    if (item.kind === "footnote") {
      // Its text stands where it is written, drawn as the text around it is.
      this.mark(item.from, item.contentFrom, "cm-blocks-markup");
      return this.mark(item.contentTo, item.to, "cm-blocks-markup");
    }
    if (isSetup(item) && !touches(this.selection, item.from, item.to)) {
      // One over several lines is drawn by its state field.
      if (spansLines(this.view.state, item)) return;
      const { looks, draw } = setupLabel(this.view.state, item);
      return this.replace(item, looks, () => draw(this.view));
    }
    if (item.kind === "command" && BLOCKS_SYMBOLS.has(item.name)) return this.symbol(item);
    const to = item.kind === "layout" ? this.testedTo(item) : item.to;
    if (to > item.to) this.covered = to;
    if (item.kind === "layout" || item.kind === "label" || item.kind === "command")
      this.mark(item.from, to, "cm-blocks-markup");
    if (
      (item.kind === "layout" || item.kind === "label") &&
      !touches(this.selection, item.from, to)
    )
      return this.quiet(item.from, this.view.state.sliceDoc(item.from, to));
    if (item.kind !== "glyph" || !item.text || touches(this.selection, item.from, item.to)) return;
    // Symbols that a command, a tilde or the brace that closes a quote spells; dashes and quotes
    // are the text as typed.
    const source = this.view.state.sliceDoc(item.from, item.to);
    if (source.startsWith("\\")) return this.symbol(item);
    if (source === "~" || source === "}")
      this.replace(item, ["glyph", item.text], () => element("span", "cm-blocks-glyph", item.text));
  }

  /**
   * A text symbol spelled by a command, with a following `{}`; a word such as `\ss` also with one
   * blank, which TeX takes as the word's end. The blank after a sign such as `\}` is printed.
   */
  private symbol(item: ItemOf<"glyph"> | ItemOf<"command">): void {
    const { state } = this.view;
    const name = commandNameAt(state.sliceDoc(item.from, item.to), 0) ?? "";
    const text = BLOCKS_SYMBOLS.get(name) ?? (item.kind === "glyph" ? item.text : name);
    const bare = item.to === item.from + name.length + 1 && /^[a-zA-Z]/.test(name);
    const to = bare && state.sliceDoc(item.to, item.to + 1) === " " ? item.to + 1 : item.to;
    if (touches(this.selection, item.from, to)) return;
    this.replace({ ...item, to }, ["glyph", text], () => element("span", "cm-blocks-glyph", text));
  }
}

/** Visual mode names the markup it hides on the lines that hold a cursor. */
function markupLabels(state: EditorState, shown: readonly VisualItem[]): Placed<Decoration>[] {
  const { doc } = state;
  const lines = new Set(drawnHeads(state).map((head) => doc.lineAt(head).number));
  const labels: Placed<Decoration>[] = [];
  for (const number of [...lines].sort((a, b) => a - b)) {
    const line = doc.line(number);
    if (lineLook(state, line.from, line.to) !== "shown") continue;
    const layouts = shown.filter(
      (item): item is ItemOf<"layout"> =>
        item.kind === "layout" && item.from >= line.from && item.to <= line.to,
    );
    const label = markupLabel(doc, layouts);
    if (label === null) continue;
    const start = line.from + (/^\s*/.exec(line.text)?.[0].length ?? 0);
    const drawn = widget(["markup", label], () => {
      const root = element("span", "cm-visual-markup");
      root.append(element("span", "cm-visual-markup-label", label));
      return root;
    });
    labels.push(Decoration.widget({ widget: drawn, side: -1 }).range(start));
  }
  return labels;
}

/** The decorations of the items that reach into the whole lines `from`..`to`. */
function drawIn(view: EditorView, mode: RichMode, { from, to }: Range) {
  const { state } = view;
  const drawing = new Drawing(view, mode);
  const shown = itemsWithin(state, from, to);
  for (const item of shown) drawing.draw(item);
  const selection = view.hasFocus ? state.selection : NO_SELECTION;
  drawing.decorations.push(...collapsedBlanks(state, selection, mode === "blocks", { from, to }));
  if (mode === "blocks") {
    // A rule below another one goes, so the pass starts on the line above.
    const above = from > 0 ? state.doc.lineAt(from - 1).from : from;
    const lines = quietLines(state.doc, selection, itemsWithin(state, above, to), {
      from: above,
      to,
    });
    drawing.decorations.push(...lines.filter((line) => line.from >= from));
  } else if (view.hasFocus) drawing.decorations.push(...markupLabels(state, shown));
  const decorations =
    mode === "visual" ? pushRight(state.doc, shown, drawing.decorations) : drawing.decorations;
  return { decorations, atomic: drawing.atomic };
}

function drawView(view: EditorView, mode: RichMode): Drawn {
  const { from, to } = view.viewport;
  const { decorations, atomic } = drawIn(view, mode, { from, to });
  return {
    decorations: Decoration.set(decorations, true),
    atomic: Decoration.set(atomic, true),
    from,
    to,
  };
}

/**
 * `from`..`to` widened to whole lines and to the whole of every item that reaches into it; null
 * once it reaches beyond `limit`.
 */
function wholeSpan(state: EditorState, from: number, to: number, limit: Range): Range | null {
  const { doc } = state;
  let span = { from: doc.lineAt(from).from, to: doc.lineAt(to).to };
  for (;;) {
    if (span.from < limit.from || span.to > limit.to) return null;
    const items = itemsWithin(state, span.from, span.to);
    const reach = {
      from: Math.min(span.from, items.at(0)?.from ?? span.from),
      to: items.reduce((end, item) => Math.max(end, item.to), span.to),
    };
    const lines = { from: doc.lineAt(reach.from).from, to: doc.lineAt(reach.to).to };
    if (lines.from === span.from && lines.to === span.to) return span;
    span = lines;
  }
}

/** The stretches that an update may draw differently: where it changed the text or a selection. */
function touchedBy(update: ViewUpdate): Range[] {
  const touched: Range[] = [];
  update.changes.iterChangedRanges((_fromA, _toA, from, to) => touched.push({ from, to }));
  const { changes, startState, state } = update;
  for (const range of startState.selection.ranges)
    touched.push({ from: changes.mapPos(range.from, -1), to: changes.mapPos(range.to, 1) });
  for (const range of state.selection.ranges) touched.push(range);
  // Letting go of the mouse button draws the lines of the heads held until then.
  if (headsThawed(startState, state)) {
    for (const head of drawnHeads(startState)) {
      const at = changes.mapPos(head);
      touched.push({ from: at, to: at });
    }
    for (const head of drawnHeads(state)) touched.push({ from: head, to: head });
  }
  // Typing that starts or stops showing a piece's source.
  if (typedOf(state) !== typedOf(startState)) {
    for (const range of typedOf(startState))
      touched.push({ from: changes.mapPos(range.from, -1), to: changes.mapPos(range.to, 1) });
    touched.push(...typedOf(state));
  }
  // Lines that start or stop showing their markup, such as those a remark opens.
  const openedBefore = openedLines(startState).map((range) => ({
    from: changes.mapPos(range.from, -1),
    to: changes.mapPos(range.to, 1),
  }));
  const openedNow = openedLines(state);
  const signature = (ranges: Range[]) => ranges.map(({ from, to }) => `${from}-${to}`).join(",");
  if (signature(openedBefore) !== signature(openedNow)) touched.push(...openedBefore, ...openedNow);
  if (foundOf(state) !== foundOf(startState)) {
    for (const range of foundOf(startState))
      touched.push({ from: changes.mapPos(range.from, -1), to: changes.mapPos(range.to, 1) });
    touched.push(...foundOf(state));
  }
  return touched;
}

/** Sorted and merged, those that touch joined. */
function merged(spans: readonly Range[]): Range[] {
  const joined: Range[] = [];
  for (const span of spans.toSorted((a, b) => a.from - b.from)) {
    const last = joined.at(-1);
    if (last && span.from <= last.to + 1) last.to = Math.max(last.to, span.to);
    else joined.push({ ...span });
  }
  return joined;
}

/**
 * The drawing after an update that moved the items without walking them again: the old one moved
 * through the changes, with the lines drawn again where the text, a selection or the view's reach
 * changed. Null when that would not spare anything.
 */
function redrawn(update: ViewUpdate, mode: RichMode, drawn: Drawn): Drawn | null {
  const { view, changes, state } = update;
  const { from, to } = view.viewport;
  const kept = { from: changes.mapPos(drawn.from, 1), to: changes.mapPos(drawn.to, -1) };
  if (kept.from > to || kept.to < from) return null;
  const reach = { from: Math.min(from, kept.from), to: Math.max(to, kept.to) };
  // What is drawn out of sight is kept, but not without end.
  if (reach.to - reach.from > 2 * (to - from) + 2000) return null;
  const touched = touchedBy(update).filter(
    (range) => range.to >= reach.from && range.from <= reach.to,
  );
  if (from < kept.from) touched.push({ from, to: kept.from });
  if (to > kept.to) touched.push({ from: kept.to, to });
  const spans = touched.map((range) => wholeSpan(state, range.from, range.to, reach));
  if (spans.some((span) => span === null)) return null;
  const redraw = merged(spans.filter((span) => span !== null));
  const decorations: Placed<Decoration>[] = [];
  const atomic: Placed<Decoration>[] = [];
  for (const span of redraw) {
    const part = drawIn(view, mode, span);
    decorations.push(...part.decorations);
    atomic.push(...part.atomic);
  }
  const outside = (start: number, end: number) =>
    redraw.every((span) => end < span.from || start > span.to);
  // Only the chunks of the set that reach the stretches drawn again are built anew.
  const [filterFrom, filterTo] = [redraw.at(0)?.from ?? 0, redraw.at(-1)?.to ?? -1];
  const replace = (set: DecorationSet, add: Placed<Decoration>[]) =>
    set.map(changes).update({ filter: outside, filterFrom, filterTo, add, sort: true });
  return {
    decorations: replace(drawn.decorations, decorations),
    atomic: replace(drawn.atomic, atomic),
    ...reach,
  };
}

/**
 * Whether the project's data changed in a way that what is drawn shows. A build mostly brings
 * numbers of labels that the lines drawn don't name, and those lines are then left as they are.
 */
function dataLooksChanged({ startState, state, docChanged }: ViewUpdate, drawn: Drawn): boolean {
  const [before, after] = [startState.facet(projectData), state.facet(projectData)];
  if (before === after) return false;
  const labels = docChanged ? null : changedLabels(before, after);
  if (labels === null) return true;
  // An item that reaches into the drawn lines is drawn whole.
  const items = itemsWithin(state, drawn.from, drawn.to);
  const from = items.reduce((start, item) => Math.min(start, item.from), drawn.from);
  const to = items.reduce((end, item) => Math.max(end, item.to), drawn.to);
  return namesAny(state.sliceDoc(from, to), labels);
}

/** The inline layer of a rich mode. */
export function inlineDrawing(mode: RichMode): Extension {
  const plugin = ViewPlugin.fromClass(
    class {
      drawn: Drawn;
      private pause: ReturnType<typeof setTimeout> | undefined;

      constructor(view: EditorView) {
        this.drawn = drawView(view, mode);
      }

      destroy(): void {
        clearTimeout(this.pause);
      }

      update(update: ViewUpdate): void {
        if (update.docChanged) clearTimeout(this.pause);
        if (update.docChanged && update.state.field(visualItems).mapped) {
          const { view } = update;
          this.pause = setTimeout(() => view.dispatch({ effects: rereadItems.of(null) }), PAUSE_MS);
        }
        const items = update.state.field(visualItems);
        const itemsChanged = items !== update.startState.field(visualItems);
        const looksChanged = dataLooksChanged(update, this.drawn) || notesTookOthers(update);
        if (
          !itemsChanged &&
          !looksChanged &&
          !update.docChanged &&
          !update.selectionSet &&
          !update.focusChanged &&
          !update.viewportChanged &&
          !headsThawed(update.startState, update.state) &&
          typedOf(update.state) === typedOf(update.startState) &&
          foundOf(update.state) === foundOf(update.startState)
        )
          return;
        // Typing moves the items; then only the lines that it touched are drawn again.
        const moved = !looksChanged && !update.focusChanged && (!itemsChanged || items.mapped);
        this.drawn = (moved && redrawn(update, mode, this.drawn)) || drawView(update.view, mode);
      }
    },
    {
      decorations: (plugin) => plugin.drawn.decorations,
      provide: (plugin) =>
        EditorView.atomicRanges.of((view) => view.plugin(plugin)?.drawn.atomic ?? Decoration.none),
    },
  );
  const root =
    mode === "visual"
      ? [
          EditorView.editorAttributes.of({ class: "cm-visual-mode" }),
          typedRanges,
          searchFinding,
          frozenHeadsOf(),
          foldedLinesOf(),
          pieceKeys((view) => view.plugin(plugin)?.drawn.atomic ?? Decoration.none),
          wrapKeeping(),
          mathInput(),
          hoverCards(),
          EditorView.scrollMargins.of(() => ({ top: 40, bottom: 72 })),
        ]
      : // A press holds the drawing here too, so that a drag selects what the pointer passes.
        [hoverCards(true), multiLineSetups(), headingEnter(), frozenHeadsOf()];
  return [visualItems, plugin, closingMarkup(mode), root];
}
