import type { TransactionSpec } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import { notices } from "@/kit/notices.svelte";
import type { CheatEntry } from "@/latex/cheat-sheet/entry";
import {
  fitsInCell,
  insertAt,
  insertInMainFile,
  needsOf,
  snippetOf,
  type Insertion,
} from "@/latex/cheat-sheet/snippet";
import type { MathSymbol } from "@/latex/symbols/symbols";
import { insertionOf, insertText } from "./insertion";
import { dispatchWithNeeds, isMainFile } from "./preamble-needs";
import { documentText } from "./source/syntax";
import { boundCell, insideTableCell, NEEDS_OWN_LINES } from "./tables/cell-binding";

function editFor({ change, selection }: Insertion): TransactionSpec {
  // An entry that lives in the preamble alone has no text to put in place of the selection.
  if (change.insert.trim() === "") return {};
  return {
    changes: change,
    selection: { anchor: selection.from, head: selection.to },
    userEvent: "input.snippet",
    scrollIntoView: true,
  };
}

/** Inserts an entry of the cheat sheet at the cursor, and adds its packages and setup lines. */
export function insertEntry(entry: CheatEntry): Command {
  return (view) => {
    const { state } = view;
    const snippet = snippetOf(entry);
    if (insideTableCell(view) && !fitsInCell(snippet)) {
      notices.hint(NEEDS_OWN_LINES);
      return true;
    }
    const cell = boundCell(view);
    if (cell) {
      const { change, selection } = insertAt(cell.content(), cell.selection(), snippet);
      cell.replace(
        change.from,
        change.to ?? change.from,
        change.insert,
        selection.from - change.from,
      );
      dispatchWithNeeds(view, {}, needsOf(entry));
      return true;
    }
    const insert = isMainFile(state) ? insertInMainFile : insertAt;
    const insertion = insert(documentText(state), state.selection.main, snippet);
    dispatchWithNeeds(view, editFor(insertion), needsOf(entry));
    return true;
  };
}

/** Inserts a symbol at the cursor, or in the table cell being edited, and loads its package. */
export function insertSymbol(symbol: MathSymbol): Command {
  return (view) => {
    const packages = symbol.package ? [symbol.package] : [];
    const cell = boundCell(view);
    if (!cell) {
      dispatchWithNeeds(view, insertText(view.state, symbol.insert), { packages });
      return true;
    }
    const { from, to } = cell.selection();
    const { insert, caret } = insertionOf(symbol.insert, cell.content().charAt(to));
    cell.replace(from, to, insert, caret);
    dispatchWithNeeds(view, {}, { packages });
    return true;
  };
}
