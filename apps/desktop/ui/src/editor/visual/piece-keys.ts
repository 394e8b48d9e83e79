/**
 * The arrow keys, Backspace and Delete in Visual mode, which treat the text as it is seen: hidden
 * markup is crossed on the way to the character beyond it, and a drawn piece (a chip, a formula,
 * a footnote) is one step. Backspace or Delete selects such a piece first, and the next press
 * deletes it, unless Enter shows its source; a symbol goes whole.
 */
import { EditorSelection, findClusterBreak, Prec, type Extension } from "@codemirror/state";
import { type DecorationSet, EditorView, keymap } from "@codemirror/view";
import type { Range } from "@/latex/scan/ranges";
import { deleteAtFold, foldAround } from "./folded-lines";
import { revealItem } from "./typed-ranges";
import { moveLine } from "./vertical-motion";
import { itemsWithin } from "./visual-items";

/** How many hidden pieces one press crosses at most. */
const MOST_HOPS = 64;
/** How deep wrappers are looked into. */
const MOST_LEVELS = 8;

interface Piece extends Range {
  drawn: boolean;
}

/** The piece that ends at `at` (backwards) or starts there (forwards), the longest of them. */
function pieceBeside(pieces: DecorationSet, at: number, forward: boolean): Piece | null {
  let found: Piece | null = null;
  pieces.between(at, at, (from, to, decoration) => {
    const edge = forward ? from === at && to > at : to === at && from < at;
    if (edge && (!found || to - from > found.to - found.from))
      found = { from, to, drawn: decoration.spec.widget !== undefined };
  });
  return found;
}

function kindOf(view: EditorView, { from, to }: Range) {
  const item = itemsWithin(view.state, from, to).find(
    (candidate) => candidate.from === from && candidate.to === to,
  );
  return item?.kind ?? null;
}

/** The position one character beyond `at`, a line break counting as one. */
function beyond(view: EditorView, at: number, forward: boolean): number | null {
  const { doc } = view.state;
  if (forward ? at >= doc.length : at <= 0) return null;
  const line = doc.lineAt(at);
  if (forward ? at === line.to : at === line.from) return forward ? at + 1 : at - 1;
  return line.from + findClusterBreak(line.text, at - line.from, forward);
}

function remove(view: EditorView, from: number, to: number, forward: boolean, cursor: number) {
  view.dispatch({
    changes: { from, to },
    selection: { anchor: cursor },
    scrollIntoView: true,
    userEvent: forward ? "delete.forward" : "delete.backward",
  });
  return true;
}

function deleteBeside(
  view: EditorView,
  forward: boolean,
  pieces: (view: EditorView) => DecorationSet,
): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.readOnly || state.selection.ranges.length > 1 || !main.empty) return false;
  const drawn = pieces(view);
  let at = main.head;
  for (let hop = 0; hop < MOST_HOPS; hop++) {
    const piece = pieceBeside(drawn, at, forward);
    if (!piece) break;
    const kind = piece.drawn ? kindOf(view, piece) : null;
    if (kind === "glyph") {
      const cursor = forward ? main.head : main.head - (piece.to - piece.from);
      return remove(view, piece.from, piece.to, forward, cursor);
    }
    if (piece.drawn && kind !== "layout") {
      const [anchor, head] = forward ? [piece.from, piece.to] : [piece.to, piece.from];
      view.dispatch({
        selection: EditorSelection.single(anchor, head),
        scrollIntoView: true,
        userEvent: "select",
      });
      return true;
    }
    at = forward ? piece.to : piece.from;
  }
  if (at === main.head) return false;
  // Past the markup may come the line break into hidden lines, which they keep.
  if (deleteAtFold(view, forward, at)) return true;
  const next = beyond(view, at, forward);
  if (next === null) return false;
  if (!forward) return remove(view, next, at, false, next);
  const { from, to } = withEmptiedWrappers(view, { from: at, to: next });
  return remove(view, from, to, true, main.head);
}

/**
 * `range` with the markup of the wrappers that deleting it leaves empty, and that the cursor
 * before them can't type into.
 */
function withEmptiedWrappers(view: EditorView, range: Range): Range {
  let deleted = range;
  for (let level = 0; level < MOST_LEVELS; level++) {
    const wrap = itemsWithin(view.state, deleted.from, deleted.to).find(
      (item) =>
        item.kind === "wrap" && item.contentFrom === deleted.from && item.contentTo === deleted.to,
    );
    if (!wrap) break;
    deleted = { from: wrap.from, to: wrap.to };
  }
  return deleted;
}

/**
 * Moves the cursor, or with `extend` the head of the selection, one step as the text is seen;
 * false when no piece lies at the cursor, for the ordinary motion.
 */
function step(
  view: EditorView,
  forward: boolean,
  extend: boolean,
  pieces: (view: EditorView) => DecorationSet,
): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || (!main.empty && !extend)) return false;
  const drawn = pieces(view);
  let at = main.head;
  let stopped = false;
  for (let hop = 0; hop < MOST_HOPS && !stopped; hop++) {
    const piece = pieceBeside(drawn, at, forward);
    if (!piece) break;
    stopped = piece.drawn && kindOf(view, piece) !== "layout";
    at = forward ? piece.to : piece.from;
  }
  if (at === main.head) return false;
  const next = stopped ? at : (beyond(view, at, forward) ?? at);
  // One character beyond may be the first of hidden lines, which the cursor crosses whole.
  const fold = foldAround(state, next);
  const head = fold ? fold[forward ? "to" : "from"] : next;
  view.dispatch({
    selection: extend ? EditorSelection.single(main.anchor, head) : EditorSelection.cursor(head),
    scrollIntoView: true,
    userEvent: "select",
  });
  return true;
}

/** Pieces that Enter opens as source when one is selected whole; others have popovers. */
const SHOWN_BY_ENTER = new Set(["command", "label", "comment", "macro", "render"]);

/** Enter on a drawn piece that is selected whole shows its source, with the cursor inside. */
function reveal(view: EditorView): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || main.empty) return false;
  const item = itemsWithin(state, main.from, main.to).find(
    (candidate) => candidate.from === main.from && candidate.to === main.to,
  );
  const plain = item && !("definition" in item && item.definition);
  if (!item || !plain || !SHOWN_BY_ENTER.has(item.kind)) return false;
  view.dispatch({
    selection: { anchor: item.from + 1 },
    effects: revealItem.of(item),
    scrollIntoView: true,
    userEvent: "select",
  });
  return true;
}

/** The keys, given the pieces that the view draws in place of text or hides. */
export function pieceKeys(pieces: (view: EditorView) => DecorationSet): Extension {
  return Prec.high(
    keymap.of([
      { key: "Enter", run: reveal },
      { key: "Backspace", run: (view) => deleteBeside(view, false, pieces) },
      { key: "Delete", run: (view) => deleteBeside(view, true, pieces) },
      {
        key: "ArrowLeft",
        run: (view) => step(view, false, false, pieces),
        shift: (view) => step(view, false, true, pieces),
      },
      {
        key: "ArrowRight",
        run: (view) => step(view, true, false, pieces),
        shift: (view) => step(view, true, true, pieces),
      },
      {
        key: "ArrowUp",
        run: (view) => moveLine(view, false, false),
        shift: (view) => moveLine(view, false, true),
      },
      {
        key: "ArrowDown",
        run: (view) => moveLine(view, true, false),
        shift: (view) => moveLine(view, true, true),
      },
    ]),
  );
}
