/**
 * Visual mode's editing around hidden markup: typing and deleting keep a command's braces whole,
 * copies carry the markup they need, and Enter ends a paragraph only where TeX allows one.
 */
import { EditorState, Prec, Transaction, type Extension } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import type { ItemOf, VisualItem } from "@/latex/visual/items";
import { leadingLabels } from "@/latex/visual/heading-labels";
import { balancedCopy, keepMarkup, type TextChange } from "@/latex/visual/wrap-edits";
import { positionContext } from "../source/context";
import { nodesAround } from "../source/syntax";
import { itemsOf, itemsWithin, visualItems } from "./visual-items";

const KEPT_EVENTS = ["input.type", "input.paste", "input.drop", "delete"];

function isWrap(item: VisualItem): item is ItemOf<"wrap"> {
  return item.kind === "wrap";
}

function wrapsOf(state: EditorState): ItemOf<"wrap">[] {
  return itemsOf(state).filter(isWrap);
}

const keepWraps = EditorState.transactionFilter.of((transaction) => {
  if (!transaction.docChanged || !KEPT_EVENTS.some((event) => transaction.isUserEvent(event)))
    return transaction;
  const { startState } = transaction;
  if (startState.selection.ranges.length > 1) return transaction;
  const changes: TextChange[] = [];
  transaction.changes.iterChanges((from, to, _fromB, _toB, inserted) =>
    changes.push({ from, to, insert: inserted.toString() }),
  );
  if (changes.length !== 1) return transaction;
  // Only the markup that the change reaches can be cut by it.
  const [{ from, to }] = changes;
  const wraps = itemsWithin(startState, from, to).filter(isWrap);
  if (wraps.length === 0) return transaction;
  const kept = keepMarkup(wraps, changes[0]);
  if (!kept) return transaction;
  const set = startState.changes(kept.changes);
  const { at, after } = kept.cursor;
  return {
    changes: set,
    selection: { anchor: set.mapPos(at, after ? 1 : -1) },
    userEvent: transaction.annotation(Transaction.userEvent),
    scrollIntoView: true,
  };
});

const balancedCopies = EditorView.clipboardOutputFilter.of((text, state) => {
  const wraps = wrapsOf(state);
  const ranges = state.selection.ranges.filter((range) => !range.empty);
  if (wraps.length === 0 || ranges.length === 0) return text;
  const doc = state.doc.toString();
  return ranges.map((range) => balancedCopy(doc, wraps, range)).join(state.lineBreak);
});

/**
 * Whether `position` lies inside the braces of a command's argument, opened on its line or
 * before: a group right after a command's name, or after another such group.
 */
function inArgument(state: EditorState, position: number): boolean {
  for (const node of nodesAround(state, position, -1)) {
    if (node.name !== "Group" || position <= node.from || position >= node.to) continue;
    let before = node.prevSibling;
    while (before?.name === "Group") before = before.prevSibling;
    if (before?.name === "Command") return true;
  }
  return false;
}

function headingAround(state: EditorState, position: number): ItemOf<"wrap"> | null {
  return (
    wrapsOf(state).find(
      (wrap) => wrap.level !== null && position >= wrap.contentFrom && position <= wrap.contentTo,
    ) ?? null
  );
}

function insertAt(view: EditorView, from: number, to: number, insert: string, cursor: number) {
  view.dispatch({
    changes: { from, to, insert },
    selection: { anchor: cursor },
    scrollIntoView: true,
    userEvent: "input",
  });
  return true;
}

/** Enter in a heading: a line before it, after it, or the heading split in two. */
function enterInHeading(view: EditorView, heading: ItemOf<"wrap">, position: number): boolean {
  const { contentFrom, contentTo, to } = heading;
  if (position === contentFrom && contentTo > contentFrom)
    return insertAt(view, heading.from, heading.from, "\n", position + 1);
  const nested = wrapsOf(view.state).some(
    (wrap) =>
      wrap !== heading &&
      wrap.from >= contentFrom &&
      wrap.to <= contentTo &&
      position > wrap.from &&
      position < wrap.to,
  );
  if (position === contentTo || nested) {
    // The heading's labels stay with it.
    const { doc } = view.state;
    const end = to + leadingLabels(doc.sliceString(to, doc.lineAt(to).to));
    return insertAt(view, end, end, "\n", end + 1);
  }
  view.dispatch({
    changes: [
      { from: position, insert: "}\n" },
      { from: contentTo, to },
    ],
    selection: { anchor: position + 2 },
    scrollIntoView: true,
    userEvent: "input",
  });
  return true;
}

/**
 * Enter starts a new paragraph in text; inside a command's argument, where TeX stops at a blank
 * line, it only starts a new line.
 */
function enter(view: EditorView, lineBreak: "paragraph" | "forced"): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.readOnly || state.selection.ranges.length > 1 || !main.empty) return false;
  const position = main.head;
  const heading = headingAround(state, position);
  if (heading && lineBreak === "paragraph") return enterInHeading(view, heading, position);
  const line = state.doc.lineAt(position);
  if (!line.text.trim() || positionContext(state, position) !== "text") return false;
  const { spans } = state.field(visualItems);
  if (spans.some((span) => span.from <= position && span.to >= position)) return false;
  const inItem = itemsOf(state).some(
    (item) => item.kind !== "wrap" && item.from < position && position < item.to,
  );
  if (inItem) return false;
  const indent = /^[ \t]*/.exec(line.text)?.[0] ?? "";
  const insert =
    lineBreak === "forced"
      ? `\\\\\n${indent}`
      : inArgument(state, position)
        ? `\n${indent}`
        : "\n\n";
  return insertAt(view, position, position, insert, position + insert.length);
}

/**
 * Enter at the end of a heading's title ends the heading: the new line starts after its closing
 * brace and its labels, where TeX reads a paragraph, never inside the title.
 */
function endHeading(view: EditorView): boolean {
  const { state } = view;
  const { main } = state.selection;
  if (state.readOnly || state.selection.ranges.length > 1 || !main.empty) return false;
  const heading = headingAround(state, main.head);
  if (!heading || main.head !== heading.contentTo) return false;
  return enterInHeading(view, heading, main.head);
}

/** Enter at the end of a heading's title in Blocks mode, as in Visual mode. */
export function headingEnter(): Extension {
  return Prec.high(keymap.of([{ key: "Enter", run: endHeading }]));
}

/** Keeps markup whole in visual mode. */
export function wrapKeeping(): Extension {
  return [
    keepWraps,
    balancedCopies,
    Prec.high(
      keymap.of([
        { key: "Enter", run: (view) => enter(view, "paragraph") },
        { key: "Shift-Enter", run: (view) => enter(view, "forced") },
      ]),
    ),
  ];
}
