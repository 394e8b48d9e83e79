import type { EditorState, TransactionSpec } from "@codemirror/state";
import type { Command, EditorView } from "@codemirror/view";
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
import { inInlineFormula, inlineMathStyle } from "@/latex/format/inline-format";
import { mathSymbols, type MathSymbol } from "@/latex/symbols/symbols";
import { insertionOf, insertText } from "./insertion";
import { dispatchWithNeeds, isMainFile } from "./preamble-needs";
import { positionContext } from "./source/context";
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

/** Whether the cursor, or the caret of the table cell being edited, stands in math. */
function inMathAt(view: EditorView): boolean {
  const cell = boundCell(view);
  if (cell) return inInlineFormula(cell.content(), cell.selection().from);
  const { state } = view;
  const context = positionContext(state, state.selection.main.from);
  return context !== "text" && context !== "argument";
}

/** The symbol of the table that a cheat-sheet entry stands for. */
function symbolOf(entry: CheatEntry): MathSymbol | null {
  if (entry.kind !== "symbol") return null;
  return mathSymbols.find((symbol) => `symbol:${symbol.command}` === entry.id) ?? null;
}

/** Inserts an entry of the cheat sheet at the cursor, and adds its packages and setup lines. */
export function insertEntry(entry: CheatEntry): Command {
  return (view) => {
    const { state } = view;
    let snippet = snippetOf(entry);
    const symbol = symbolOf(entry);
    if (symbol && !symbol.text && !inMathAt(view)) {
      const [open, close] = inlineDelimiters(state);
      snippet = [open + snippet[0], snippet[1], snippet[2] + close];
    }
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

/** The document's own in-line math delimiters. */
function inlineDelimiters(state: EditorState): [string, string] {
  return inlineMathStyle(documentText(state)) === "paren" ? ["\\(", "\\)"] : ["$", "$"];
}

/**
 * Inserts a symbol at the cursor, or in the table cell being edited, and loads its package. A
 * math-only symbol in running text goes inside the document's own in-line delimiters.
 */
export function insertSymbol(symbol: MathSymbol): Command {
  return (view) => {
    const { state } = view;
    const packages = symbol.package ? [symbol.package] : [];
    const [open, close] = symbol.text || inMathAt(view) ? ["", ""] : inlineDelimiters(state);
    const text = `${open}${symbol.insert}${close}`;
    const cell = boundCell(view);
    if (!cell) {
      dispatchWithNeeds(view, insertText(state, text), { packages });
      return true;
    }
    const { from, to } = cell.selection();
    const { insert, caret } = insertionOf(text, cell.content().charAt(to));
    cell.replace(from, to, insert, caret);
    dispatchWithNeeds(view, {}, { packages });
    return true;
  };
}
