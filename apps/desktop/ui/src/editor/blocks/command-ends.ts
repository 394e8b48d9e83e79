/**
 * TeX reads a line break as a blank, and a blank ends a command's name. Where the rich modes draw
 * `\noindent` or a logo command as a mark, a Backspace or Delete that joins its line to the words
 * after it would make one unknown command of the two, as in `\noindentLast`. Such a join keeps
 * the blank that the line break was.
 */
import { ChangeSet, EditorState, type Transaction } from "@codemirror/state";

/** A command's name at the end of a text: a backslash that no backslash escapes, then letters. */
const ENDS_IN_NAME = /(?:^|[^\\])(?:\\\\)*\\[A-Za-z]+$/;
const STARTS_WITH_LETTER = /^[A-Za-z]/;
/** How far back a command's name is looked for; longer names are rare. */
const NAME_REACH = 64;

/** The places in the new text where a deleted line break joined a command's name to a letter. */
function gluedJoins(transaction: Transaction): number[] {
  const { newDoc, startState } = transaction;
  const joins: number[] = [];
  transaction.changes.iterChanges((fromA, toA, fromB, _toB, inserted) => {
    if (inserted.length > 0 || !startState.sliceDoc(fromA, toA).includes("\n")) return;
    const before = newDoc.sliceString(Math.max(0, fromB - NAME_REACH), fromB);
    const after = newDoc.sliceString(fromB, fromB + 1);
    if (ENDS_IN_NAME.test(before) && STARTS_WITH_LETTER.test(after)) joins.push(fromB);
  });
  return joins;
}

export const commandEnds = EditorState.transactionFilter.of((transaction) => {
  if (!transaction.docChanged || !transaction.isUserEvent("delete")) return transaction;
  // A selection the writer deletes takes what it shows; a key beside a line's edge joins lines.
  if (!transaction.startState.selection.ranges.every((range) => range.empty)) return transaction;
  const joins = gluedJoins(transaction);
  if (joins.length === 0) return transaction;
  const blanks = ChangeSet.of(
    joins.map((from) => ({ from, insert: " " })),
    transaction.newDoc.length,
  );
  return [
    transaction,
    { changes: blanks, selection: transaction.newSelection.map(blanks, 1), sequential: true },
  ];
});
