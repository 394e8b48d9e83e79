/**
 * Visual mode's lines: those of bare markup or comments disappear, a run of blank lines keeps
 * one, vertical space becomes a gap, and the comments of hidden lines show as a remark at the end
 * of the next line. The cursor steps over hidden lines, and deleting at their edge moves them.
 */
import {
  type ChangeDesc,
  EditorSelection,
  Prec,
  StateEffect,
  StateField,
  type EditorState,
  type Extension,
  type Range as Placed,
  type Transaction,
} from "@codemirror/state";
import {
  Decoration,
  EditorView,
  keymap,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import { MessageSquare } from "lucide";
import { iconElement } from "@/kit/icon";
import { element } from "@/kit/element";
import { commentStart } from "@/latex/scan/comments";
import { firstRangeAfter, type Range } from "@/latex/scan/ranges";
import {
  layLines,
  type LayoutOptions,
  type LineLayout,
  type Note,
} from "@/latex/visual/line-layout";
import { changedItems, layLinesAgain } from "@/latex/visual/relaid-lines";
import { reachCompleted, reachOf } from "../drawn-first";
import { inView } from "../in-view";
import { positionMover } from "../position-mover";
import { widget } from "../inline/widget";
import { foundItem, foundOf } from "./found-ranges";
import { revealedComment, typedAtCursor } from "./typed-ranges";
import { visualItems, type VisualItems } from "./visual-items";

/** Shows the hidden lines `from`..`to` until no cursor stands in them. */
export const openLines = StateEffect.define<Range>({
  map: ({ from, to }, changes) => ({ from: changes.mapPos(from, -1), to: changes.mapPos(to, 1) }),
});

interface Folded {
  layout: LineLayout;
  /** The layout as it would be without cursors. */
  base: LineLayout;
  /** What the layout was made from. */
  items: VisualItems;
  /** Whether `base` covers the whole text, not only the lines around the reader's place. */
  whole: boolean;
  found: readonly Range[];
  cursorLines: string;
  opened: Range | null;
  /** The starts of lines made by a line break the user typed, while a cursor stays on them. */
  fresh: readonly number[];
  /** The starts of the lines the user typed on at a cursor, while a cursor stays on them. */
  typed: readonly number[];
  /** The starts of the lines the user works on: with a cursor, and typed on or fresh. */
  worked: readonly number[];
  /** The starts of the gap lines that a cursor stands on, which show their text. */
  openGaps: readonly number[];
  /** The look of the open gap lines. */
  gapMarks: DecorationSet;
  /** The joins of the layout that stay real line breaks for the cursor on the line after them. */
  kept: readonly number[];
  /** The hidden lines, which the heights of the whole text depend on. */
  decorations: DecorationSet;
  /** The looks of lines and their remarks, which only the lines in view need. */
  looks: DecorationSet;
  /** The starts of the comments at the ends of lines that the notes there take in. */
  taken: readonly number[];
  /** The layout that `decorations` and `taken` were made for. */
  decoratedFor: LineLayout | null;
  /** The joined line breaks, all but the kept ones. */
  joined: DecorationSet;
  /** The layout that `joined` was drawn for. */
  joinedFor: LineLayout | null;
  /** The folds, which the cursor crosses in one step. */
  atomic: DecorationSet;
}

function cursorLines(state: EditorState): string {
  return state.selection.ranges.map((range) => state.doc.lineAt(range.head).number).join(",");
}

/** The lines the user works on: those with a cursor that were typed on or are fresh. */
function workedLines(
  state: EditorState,
  fresh: readonly number[],
  typed: readonly number[],
): number[] {
  return onCursorLines(state, [...fresh, ...typed]);
}

function holdsCursor(state: EditorState, { from, to }: Range): boolean {
  return state.selection.ranges.some((range) => range.head >= from && range.head <= to);
}

/** A line break within a paragraph, which TeX reads as a blank. */
const JOINED = Decoration.replace({
  widget: widget(["joined"], () => element("span", "cm-visual-glyph", " "), { passesEvents: true }),
});

/**
 * Hidden lines go as a block of no height, so the line before them ends where its text does: a
 * click beyond it, or a drag, stays on it instead of reaching into the hidden lines.
 */
const HIDDEN_LINES = Decoration.replace({ block: true });
const FOLD = Decoration.mark({});

function remark(note: Note, takesTail: boolean): Decoration {
  const texts = takesTail && note.tail ? [...note.texts, note.tail.text] : note.texts;
  return Decoration.widget({
    side: 1,
    widget: widget(["remark", note.caret, note.open.from, note.open.to, ...texts], (view) => {
      const root = element("span", "cm-visual-remark");
      const mark = element("span", "cm-visual-remark-mark");
      mark.append(iconElement(MessageSquare, 13));
      mark.setAttribute("role", "button");
      mark.setAttribute(
        "aria-label",
        `${texts.length > 1 ? "Comments" : "Comment"}: ${texts.join(" ")}`,
      );
      const card = element("span", "cm-visual-remark-card");
      card.append(
        element("span", "cm-visual-hover-label", texts.length > 1 ? "Comments" : "Comment"),
      );
      for (const text of texts)
        card.append(element("span", "cm-visual-hover-text", text.replace(/^[%\s]+|[%\s]+$/g, "")));
      card.append(element("span", "cm-visual-hover-hint", "Click to edit"));
      root.append(mark, card);
      root.addEventListener("mousedown", (event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        view.dispatch({
          effects: [
            openLines.of(note.open),
            EditorView.scrollIntoView(note.open.from, { y: "center" }),
          ],
          selection: { anchor: note.caret },
          userEvent: "select.pointer",
        });
        view.focus();
      });
      return root;
    }),
  });
}

function decorate(
  layout: LineLayout,
  taken: readonly number[],
): { decorations: DecorationSet; looks: DecorationSet } {
  const hidden = layout.runs.map((run) => HIDDEN_LINES.range(run.from, run.to));
  const placed: Placed<Decoration>[] = [];
  for (const gap of layout.gaps) {
    const style = `height:${gap.height}em;line-height:${gap.height}em`;
    const className = `cm-visual-gap-line${gap.page ? " cm-visual-gap-page" : ""}`;
    placed.push(Decoration.line({ class: className, attributes: { style } }).range(gap.from));
  }
  for (const at of layout.headings)
    placed.push(Decoration.line({ class: "cm-visual-heading-line" }).range(at));
  const takes = new Set(taken);
  for (const note of layout.notes)
    placed.push(remark(note, note.tail !== null && takes.has(note.tail.from)).range(note.at));
  return { decorations: Decoration.set(hidden, true), looks: Decoration.set(placed, true) };
}

function drawJoins(joins: readonly number[], kept: readonly number[]): DecorationSet {
  const stays = new Set(kept);
  return Decoration.set(
    joins.filter((at) => !stays.has(at)).map((at) => JOINED.range(at, at + 1)),
    true,
  );
}

/**
 * The joins that stay real line breaks: the one before a line that holds a cursor and is blank,
 * starts a slash command, or is fresh, so the line the user works on stays where it is.
 */
export function keptBreaks(
  state: EditorState,
  joins: readonly number[],
  fresh: readonly number[],
): number[] {
  const kept = new Set<number>();
  for (const { head } of state.selection.ranges) {
    const line = state.doc.lineAt(head);
    if (line.number === 1 || !joins.includes(line.from - 1)) continue;
    const text = line.text.trimStart();
    if (text === "" || text.startsWith("/") || fresh.includes(line.from)) kept.add(line.from - 1);
  }
  return [...kept].sort((a, b) => a - b);
}

/** Typing that is not a paste or a drop. */
function typedInput(transaction: Transaction): boolean {
  return (
    transaction.isUserEvent("input") &&
    !transaction.isUserEvent("input.paste") &&
    !transaction.isUserEvent("input.drop")
  );
}

/**
 * The fresh lines after `transaction`: those before it, moved through it, and those its typed line
 * breaks made; each only while a cursor stands on it.
 */
export function freshLines(fresh: readonly number[], transaction: Transaction): number[] {
  const { state, changes } = transaction;
  const starts = fresh.map((at) => changes.mapPos(at, -1));
  if (transaction.docChanged && typedInput(transaction))
    changes.iterChanges((_fromA, _toA, fromB, _toB, text) => {
      const inserted = text.toString();
      for (let at = inserted.indexOf("\n"); at >= 0; at = inserted.indexOf("\n", at + 1))
        starts.push(fromB + at + 1);
    });
  return onCursorLines(state, starts);
}

/**
 * The lines typed on after `transaction`: those before it, moved through it, and those it typed
 * or deleted on at a cursor; each only while a cursor stands on it. Unlike the typed ranges, which
 * go as soon as the cursor leaves the piece typed into, these last as long as the cursor stays
 * on the line, so typing anywhere on a line opens it alike.
 */
function typedLines(typed: readonly number[], transaction: Transaction): number[] {
  const { state, changes } = transaction;
  const starts = typed.map((at) => changes.mapPos(at, -1));
  for (const { from, to } of typedAtCursor(transaction))
    for (let line = state.doc.lineAt(from); ; line = state.doc.line(line.number + 1)) {
      starts.push(line.from);
      if (line.to >= to) break;
    }
  return onCursorLines(state, starts);
}

/** Those of `starts` that are the starts of lines a cursor stands on, in order. */
function onCursorLines(state: EditorState, starts: readonly number[]): number[] {
  if (starts.length === 0) return [];
  const cursorStarts = new Set(
    state.selection.ranges.map((range) => state.doc.lineAt(range.head).from),
  );
  return [...new Set(starts)].filter((at) => cursorStarts.has(at)).sort((a, b) => a - b);
}

function sameNumbers(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((value, index) => value === b[index]);
}

/** The gap lines of `layout` that a cursor stands on. */
function gapsWithCursor(state: EditorState, layout: LineLayout): number[] {
  if (layout.gaps.length === 0) return [];
  const starts = new Set(state.selection.ranges.map(({ head }) => state.doc.lineAt(head).from));
  return layout.gaps.flatMap((gap) => (starts.has(gap.from) ? [gap.from] : []));
}

const OPEN_GAP = Decoration.line({ class: "cm-visual-gap-open" });
const GAP_SOURCE = Decoration.mark({ class: "cm-visual-gap-source" });

/** An open gap line keeps its height, and shows its text without the blanks around it. */
function drawOpenGaps(state: EditorState, starts: readonly number[]): DecorationSet {
  const placed: Placed<Decoration>[] = [];
  for (const start of starts) {
    const line = state.doc.lineAt(start);
    const from = line.from + (line.text.length - line.text.trimStart().length);
    const to = line.from + line.text.trimEnd().length;
    placed.push(OPEN_GAP.range(line.from));
    if (from < to) placed.push(GAP_SOURCE.range(from, to));
  }
  return Decoration.set(placed, true);
}

/** Draws the joins and the open gap lines again when the layout or the cursors changed them. */
function withCursor(
  value: Folded,
  state: EditorState,
  fresh: readonly number[],
  typed: readonly number[],
): Folded {
  const kept = keptBreaks(state, value.layout.joins, fresh);
  const openGaps = gapsWithCursor(state, value.layout);
  const drawn = value.joinedFor === value.layout && sameNumbers(kept, value.kept);
  const sameGaps = value.joinedFor === value.layout && sameNumbers(openGaps, value.openGaps);
  if (drawn && sameGaps && sameNumbers(fresh, value.fresh) && sameNumbers(typed, value.typed))
    return value;
  return {
    ...value,
    fresh,
    typed,
    kept,
    joined: drawn ? value.joined : drawJoins(value.layout.joins, kept),
    openGaps,
    gapMarks: sameGaps ? value.gapMarks : drawOpenGaps(state, openGaps),
    joinedFor: value.layout,
  };
}

/** Whether `layout` hides or shrinks one of the lines that start at `starts`. */
function hidesAny(layout: LineLayout, starts: readonly number[]): boolean {
  return starts.some(
    (start) =>
      layout.runs.some((run) => run.from <= start && start <= run.to) ||
      layout.gaps.some((gap) => gap.from === start),
  );
}

/**
 * Whether each change was on a line with text that `layout` shows, and left text on it: such
 * typing hides or shows no line and joins none, so the layout moved through it still holds.
 */
function typedOnShownText(
  layout: LineLayout,
  { changes, startState, state }: Transaction,
): boolean {
  let shown = true;
  changes.iterChanges((fromA, _toA, fromB) => {
    const before = startState.doc.lineAt(fromA);
    const after = state.doc.lineAt(fromB);
    if (before.text.trim() === "" || after.text.trim() === "" || hidesAny(layout, [before.from]))
      shown = false;
  });
  return shown;
}

type Drawn = "decorations" | "looks" | "taken" | "decoratedFor" | "atomic";
type Laid = Omit<
  Folded,
  Drawn | "fresh" | "typed" | "kept" | "joined" | "joinedFor" | "openGaps" | "gapMarks"
>;

function withLayout(value: Laid, known?: Folded): Folded {
  const { layout } = value;
  return {
    fresh: known?.fresh ?? [],
    typed: known?.typed ?? [],
    kept: known?.kept ?? [],
    joined: known?.joined ?? Decoration.none,
    openGaps: known?.openGaps ?? [],
    gapMarks: known?.gapMarks ?? Decoration.none,
    ...value,
    joinedFor: null,
    decorations: Decoration.none,
    looks: Decoration.none,
    taken: [],
    decoratedFor: null,
    atomic: Decoration.set(layout.folds.map((fold) => FOLD.range(fold.from, fold.to))),
  };
}

/**
 * The layout without cursors for `items`, laid out again from `known`'s only around where the
 * items or the text changed, when the rest of the text reads as it did; `changes` lead from
 * `known`'s text to this one.
 */
function layBase(
  state: EditorState,
  items: VisualItems,
  options: LayoutOptions,
  known: Folded | undefined,
  changes: ChangeDesc | undefined,
): LineLayout {
  const within = options.within;
  const laid = () =>
    layLines(state.doc, within ? items.list.within(within.from, within.to) : items.items, options);
  if (!known?.whole || within || known.found !== options.found) return laid();
  const edits: { fromA: number; toA: number; fromB: number; toB: number }[] = [];
  changes?.iterChangedRanges((fromA, toA, fromB, toB) => edits.push({ fromA, toA, fromB, toB }));
  const spans = changes
    ? known.items.spans.map(({ from, to }) => ({
        from: changes.mapPos(from, 1),
        to: changes.mapPos(to, -1),
      }))
    : known.items.spans;
  if (!sameRanges(spans, items.spans)) return laid();
  const change = changedItems(known.items.items, items.items, edits);
  if (!change) return known.base;
  const by = state.doc.length - (changes?.length ?? state.doc.length);
  const near = (from: number, to: number) => items.list.within(from, to);
  return layLinesAgain(state.doc, known.base, change, by, near, options) ?? laid();
}

function sameRanges(a: readonly Range[], b: readonly Range[]): boolean {
  return (
    a.length === b.length &&
    a.every((range, at) => range.from === b[at].from && range.to === b[at].to)
  );
}

/**
 * A line the user works on shows as it is. Only lines that would be hidden care, so the layout
 * without cursors serves as long as the user works on none of those. `known`, laid out for the
 * same opened lines, is of the text before `changes`, or of this one when there are none.
 */
function lay(
  state: EditorState,
  opened: Range | null,
  worked: readonly number[],
  known?: Folded,
  changes?: ChangeDesc,
): Folded {
  const items = state.field(visualItems);
  const found = foundOf(state);
  const openedHere = (from: number, to: number) =>
    opened !== null && from <= opened.to && to >= opened.from;
  // While a switch of mode draws its first frame, only the lines around the reader's place.
  const within = reachOf(state) ?? undefined;
  const laidItems = within ? items.list.within(within.from, within.to) : items.items;
  const base =
    known?.items === items && known.opened === opened && known.found === found
      ? known.base
      : layBase(
          state,
          items,
          { spans: items.spans, opened: openedHere, found, within },
          known,
          changes,
        );
  const lines = cursorLines(state);
  const laid = { base, items, whole: !within, found, cursorLines: lines, opened, worked };
  if (!hidesAny(base, worked)) {
    if (known && known.layout === known.base && known.base === base)
      return { ...known, cursorLines: lines, worked };
    return withLayout({ layout: base, ...laid }, known);
  }
  const layout = layLines(state.doc, laidItems, {
    spans: items.spans,
    opened: (from, to) => openedHere(from, to) || worked.includes(from),
    found,
    within,
  });
  return withLayout({ layout, ...laid }, known);
}

/** Moves the layout through typing that leaves the lines as they were. */
function mapped(value: Folded, transaction: Transaction, items: VisualItems): Folded | null {
  if (!items.mapped || cursorLines(transaction.state) !== value.cursorLines) return null;
  let lineBreak = false;
  transaction.changes.iterChanges((fromA, toA, _fromB, _toB, text) => {
    if (text.lines > 1 || transaction.startState.doc.sliceString(fromA, toA).includes("\n"))
      lineBreak = true;
  });
  if (lineBreak) return null;
  const { changes } = transaction;
  const move = positionMover(changes);
  const range = ({ from, to }: Range) => ({ from: move(from, -1), to: move(to, 1) });
  // A fold runs between the lines around the hidden ones: what is typed at its ends is on those.
  const between = ({ from, to }: Range) => ({ from: move(from, 1), to: move(to, -1) });
  const moveLayout = (layout: LineLayout): LineLayout => ({
    folds: layout.folds.map(between),
    runs: layout.runs.map(range),
    gaps: layout.gaps.map((gap) => ({ ...gap, from: move(gap.from, -1) })),
    headings: layout.headings.map((at) => move(at, -1)),
    joins: layout.joins.map((at) => move(at, 1)),
    orphans: layout.orphans.map(range),
    notes: layout.notes.map((note) => ({
      ...note,
      at: move(note.at, 1),
      open: range(note.open),
      caret: move(note.caret, 1),
      tail: note.tail && { ...note.tail, ...range(note.tail) },
    })),
  });
  const layout = moveLayout(value.layout);
  return {
    ...value,
    items,
    layout,
    kept: value.kept.map((at) => move(at, 1)),
    openGaps: value.openGaps.map((at) => move(at, -1)),
    gapMarks: value.gapMarks.map(changes),
    joined: value.joined.map(changes),
    joinedFor: value.joinedFor === value.layout ? layout : null,
    base: value.base === value.layout ? layout : moveLayout(value.base),
    decorations: value.decorations.map(changes),
    looks: value.looks.map(changes),
    taken: value.taken.map((at) => move(at, -1)),
    decoratedFor: value.decoratedFor === value.layout ? layout : null,
    atomic: value.atomic.map(changes),
  };
}

const foldedLines = StateField.define<Folded>({
  create: (state) => withNotes(withCursor(lay(state, null, []), state, [], []), state),
  update(value, transaction) {
    const { state } = transaction;
    const fresh = freshLines(value.fresh, transaction);
    const typed = typedLines(value.typed, transaction);
    const next = laidAgain(value, transaction, workedLines(state, fresh, typed));
    return withNotes(withCursor(next, state, fresh, typed), state);
  },
  provide: (field) => [
    EditorView.decorations.from(field, (value) => value.decorations),
    EditorView.decorations.of((view) => inView(view.state.field(field).looks, view)),
    EditorView.decorations.from(field, (value) => value.joined),
    EditorView.decorations.from(field, (value) => value.gapMarks),
    EditorView.atomicRanges.of((view) => view.state.field(field).atomic),
  ],
});

/**
 * A note takes in the comment that ends its line, unless that comment shows its source: the user
 * typed into it, or works on its line.
 */
function withNotes(value: Folded, state: EditorState): Folded {
  const { opened, worked } = value;
  const shown = (tail: Range) => {
    const line = state.doc.lineAt(tail.from);
    const open = opened !== null && line.from <= opened.to && line.to >= opened.from;
    return (
      open ||
      worked.includes(line.from) ||
      revealedComment(state, tail) ||
      foundItem(foundOf(state), tail)
    );
  };
  const taken = value.layout.notes.flatMap(({ tail }) => (tail && !shown(tail) ? [tail.from] : []));
  if (value.decoratedFor === value.layout && sameNumbers(taken, value.taken)) return value;
  return { ...value, ...decorate(value.layout, taken), taken, decoratedFor: value.layout };
}

/** Whether a note at the end of its line has taken in the comment that starts at `from`. */
export function inNote(state: EditorState, from: number): boolean {
  return state.field(foldedLines, false)?.taken.includes(from) ?? false;
}

/** Whether the comment that starts at `from` stands after text that another layer draws. */
export function orphaned(state: EditorState, from: number): boolean {
  const orphans = state.field(foldedLines, false)?.layout.orphans ?? [];
  return orphans.length > 0 && orphans.some((orphan) => orphan.from === from);
}

/** Whether the update changed which comments the notes take in. */
export function notesTookOthers({ startState, state, changes }: ViewUpdate): boolean {
  const before = startState.field(foldedLines, false)?.taken ?? [];
  const moved = before.map((at) => changes.mapPos(at, -1));
  return !sameNumbers(moved, state.field(foldedLines, false)?.taken ?? []);
}

/** The layout after `transaction`: moved through it where it can be, laid again where not. */
function laidAgain(value: Folded, transaction: Transaction, worked: readonly number[]): Folded {
  const { state } = transaction;
  let opened = value.opened && {
    from: transaction.changes.mapPos(value.opened.from, -1),
    to: transaction.changes.mapPos(value.opened.to, 1),
  };
  for (const effect of transaction.effects) if (effect.is(openLines)) opened = effect.value;
  if (opened && !holdsCursor(state, opened)) opened = null;
  const items = state.field(visualItems);
  const sameOpened = opened?.from === value.opened?.from && opened?.to === value.opened?.to;
  const { changes } = transaction;
  const sameWorked = sameNumbers(
    worked,
    value.worked.map((at) => changes.mapPos(at, -1)),
  );
  const sameFound = foundOf(state) === value.found;
  if (reachCompleted(transaction)) return lay(state, opened, worked);
  if (
    items === value.items &&
    sameFound &&
    sameOpened &&
    sameWorked &&
    cursorLines(state) === value.cursorLines
  )
    return value;
  if (transaction.docChanged && sameOpened && sameFound) {
    // Typing into shown text moves the layout without cursors along too, so the first key on a
    // line lays out from the moved one instead of walking the whole text.
    const moved = mapped(value, transaction, items);
    if (moved && sameWorked) return { ...moved, worked };
    if (moved && typedOnShownText(value.base, transaction))
      return lay(state, opened, worked, moved);
  }
  return sameOpened ? lay(state, opened, worked, value, changes) : lay(state, opened, worked);
}

/**
 * How the line `from`..`to` shows: `opened` for one the user works on or opened, which shows its
 * markup as it is; `open-gap` for a gap line with a cursor, which shows its text as it is and
 * draws nothing on it; `hidden` for one that is hidden or shrunk to a gap; else `shown`.
 */
export function lineLook(
  state: EditorState,
  from: number,
  to: number,
): "opened" | "open-gap" | "hidden" | "shown" {
  const folded = state.field(foldedLines, false);
  if (!folded) return "shown";
  const { layout, opened, worked, openGaps } = folded;
  if ((opened !== null && from <= opened.to && to >= opened.from) || worked.includes(from))
    return "opened";
  if (openGaps.includes(from)) return "open-gap";
  const run = layout.runs.at(firstRangeAfter(layout.runs, from - 1));
  const hidden =
    (run !== undefined && run.from <= from && to <= run.to) ||
    layout.gaps.some((gap) => gap.from === from);
  return hidden ? "hidden" : "shown";
}

/** The lines that show their markup as it is: the opened ones and those the user works on. */
export function openedLines(state: EditorState): Range[] {
  const folded = state.field(foldedLines, false);
  if (!folded) return [];
  const { doc } = state;
  const lines = folded.worked.map((from) => ({ from, to: doc.lineAt(from).to }));
  return folded.opened ? [folded.opened, ...lines] : lines;
}

/** Whether `position` lies on a gap line that a cursor opened, which draws nothing. */
export function onOpenGap(state: EditorState, position: number): boolean {
  const openGaps = state.field(foldedLines, false)?.openGaps ?? [];
  return openGaps.length > 0 && openGaps.includes(state.doc.lineAt(position).from);
}

/** The hidden lines whose fold holds `position` strictly inside, or null. */
export function foldAround(state: EditorState, position: number): Range | null {
  const folds = state.field(foldedLines, false)?.layout.folds ?? [];
  const fold = folds.at(firstRangeAfter(folds, position));
  return fold && fold.from < position ? fold : null;
}

/**
 * Where a cursor put at `position` is seen: on the shown line after the hidden lines around it,
 * or before them at the end of the text.
 */
export function shownPlace(state: EditorState, position: number): number {
  const fold = foldAround(state, position);
  if (!fold) return position;
  return fold.to < state.doc.length ? fold.to : fold.from;
}

function foldAt(state: EditorState, position: number, end: "from" | "to"): Range | null {
  return state.field(foldedLines).layout.folds.find((fold) => fold[end] === position) ?? null;
}

/**
 * Deleting at the edge of hidden lines joins the visible lines around them, and puts the hidden
 * ones below. A line that ends in a comment would swallow the line joined onto it, so there the
 * comment is selected instead. `edge` is where the deletion starts when the cursor stands past
 * hidden markup at the line's edge; false when no hidden lines lie beyond it.
 */
export function deleteAtFold(view: EditorView, forward: boolean, edge?: number): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || !main.empty) return false;
  const fold = foldAt(state, edge ?? main.head, forward ? "from" : "to");
  if (!fold || fold.from >= fold.to) return false;
  const { doc } = state;
  if (fold.from === 0 || fold.to === doc.length) {
    view.dispatch({ selection: { anchor: fold.from === 0 ? fold.to : fold.from } });
    return true;
  }
  const before = doc.lineAt(fold.from);
  const comment = commentStart(before.text);
  if (comment >= 0) {
    view.dispatch({
      selection: EditorSelection.single(before.from + comment, before.to),
      scrollIntoView: true,
    });
    return true;
  }
  const hidden = doc.sliceString(fold.from + 1, fold.to - 1);
  const after = doc.lineAt(fold.to);
  view.dispatch({
    changes: [
      { from: fold.from, to: fold.to },
      { from: after.to, insert: `\n${hidden}` },
    ],
    selection: { anchor: forward ? main.head : main.head - (fold.to - fold.from) },
    scrollIntoView: true,
    userEvent: forward ? "delete.forward" : "delete.backward",
  });
  return true;
}

/** The hidden lines of visual mode, and the keys at their edges. */
export function foldedLinesOf(): Extension {
  const backward = (view: EditorView) => deleteAtFold(view, false);
  const forward = (view: EditorView) => deleteAtFold(view, true);
  // At a line's edge a word's deletion, as one with Shift, takes only the line break.
  return [
    foldedLines,
    Prec.high(
      keymap.of([
        { key: "Backspace", run: backward, shift: backward },
        { key: "Mod-Backspace", run: backward },
        { key: "Delete", run: forward },
        { key: "Mod-Delete", run: forward },
      ]),
    ),
  ];
}
