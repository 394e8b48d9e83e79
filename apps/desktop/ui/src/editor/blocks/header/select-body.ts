/**
 * In the rich modes the writer sees the document's body, with the page header in the place of
 * the preamble. Select all then takes what is seen, and no selection of the writer's reaches
 * into what the header hides, so that typing or a format key never rewrites the preamble.
 */
import {
  EditorSelection,
  EditorState,
  Prec,
  type Extension,
  type SelectionRange,
} from "@codemirror/state";
import { EditorView, keymap, type Command } from "@codemirror/view";
import { findEnvironment } from "@/latex/scan/document";
import { documentText } from "../../source/syntax";
import { shownPlace } from "../../visual/folded-lines";
import { bodyStart } from "./body-start";
import { hasPreamble, preambleState, showsHeader } from "./visibility";

const BEGIN = "\\begin{document}";

/** Where `\end{document}` starts, else the file's end. */
function closingStart(state: EditorState): number {
  const text = documentText(state);
  const { end } = state.field(preambleState);
  return findEnvironment(text, "document", end)?.end?.from ?? text.length;
}

/** Where the writer's text ends: the line break before `\end{document}`, else the file's end. */
function visibleEnd(state: EditorState): number {
  const text = documentText(state);
  const closing = closingStart(state);
  if (closing === text.length) return closing;
  const lineFrom = text.lastIndexOf("\n", closing - 1) + 1;
  // `\end{document}` behind text on its own line ends that text.
  return /^[ \t]*$/.test(text.slice(lineFrom, closing)) ? Math.max(lineFrom - 1, 0) : closing;
}

/** The first position the writer sees: the body's, while the header hides the preamble. */
function visibleStart(state: EditorState): number {
  return showsHeader(state) ? bodyStart(state) : 0;
}

/** Selects the document's body, or with the preamble opened, the preamble and the body. */
export const selectDocumentBody: Command = (view) => {
  const { state } = view;
  if (!hasPreamble(state)) return false;
  const from = visibleStart(state);
  const to = Math.max(from, visibleEnd(state));
  view.dispatch({ selection: EditorSelection.single(from, to), userEvent: "select" });
  return true;
};

/**
 * A selection end of the writer's that lands behind the header goes to the body's start. Past
 * `\end{document}`, a cursor (Ctrl+End) stops on it and a selection (Shift+Ctrl+End) ends with
 * the body's text: what follows stays hidden whether or not the preamble is open.
 */
const keepOutOfHidden = EditorState.transactionFilter.of((transaction) => {
  const { selection } = transaction;
  if (!selection || !transaction.isUserEvent("select") || transaction.isUserEvent("select.search"))
    return transaction;
  // Read only now: the new state of a typed key is worked out once, after every filter has run.
  const { state } = transaction;
  if (!hasPreamble(state)) return transaction;
  const hiddenTo = showsHeader(state) ? state.field(preambleState).end + BEGIN.length : 0;
  // The cursor may stop on `\end{document}`, whose line then shows as source, but not past it.
  // TeX stops at the first one. None stands before the first written out, even in a comment, so
  // only a selection beyond that one needs the scan that skips comments and listings.
  const first = documentText(state).indexOf("\\end{document}", state.field(preambleState).end);
  const beyond = (range: SelectionRange) => Math.max(range.anchor, range.head) > first;
  const hiddenFrom = first >= 0 && selection.ranges.some(beyond) ? closingStart(state) : Infinity;
  const inside = (position: number) => position >= hiddenTo && position <= hiddenFrom;
  if (selection.ranges.every((range) => inside(range.anchor) && inside(range.head)))
    return transaction;
  const start = visibleStart(state);
  // A cursor there goes past the lines that Visual mode hides at the body's start.
  const cursorStart = shownPlace(state, start);
  const textEnd = Math.max(start, visibleEnd(state));
  // A cursor stops on `\end{document}`, as the arrows do; a selection ends with the text.
  const clamp = (position: number, empty: boolean) =>
    position < hiddenTo
      ? empty
        ? cursorStart
        : start
      : position <= hiddenFrom
        ? position
        : empty
          ? hiddenFrom
          : textEnd;
  const ranges = selection.ranges.map((range) =>
    EditorSelection.range(clamp(range.anchor, range.empty), clamp(range.head, range.empty)),
  );
  return [
    transaction,
    { selection: EditorSelection.create(ranges, selection.mainIndex), sequential: true },
  ];
});

/**
 * A letter typed over a selection replaces just the selection. Left to the web view, its
 * deletion merges the last selected line with the hidden line below it, and the editor reads
 * that as a line break taken from behind a block's hidden markup. The editor's input handlers
 * still have their say first, as for any typed text: a selected figure refuses the letter, and
 * a bracket or a dollar wraps the selection.
 */
const typeOverSelection = EditorView.domEventHandlers({
  beforeinput(event, view) {
    const { main } = view.state.selection;
    if (main.empty || event.isComposing || event.inputType !== "insertText" || !event.data)
      return false;
    if (view.state.readOnly) return false;
    event.preventDefault();
    const text = event.data;
    const insert = () =>
      view.state.update(view.state.replaceSelection(text), {
        userEvent: "input.type",
        scrollIntoView: true,
      });
    const handlers = view.state.facet(EditorView.inputHandler);
    if (!handlers.some((handler) => handler(view, main.from, main.to, text, insert)))
      view.dispatch(insert());
    return true;
  },
});

/** Select all and the selection's guards of the rich modes. Needs `preambleState`. */
export function bodySelection(): Extension {
  return [
    Prec.high(keymap.of([{ key: "Mod-a", run: selectDocumentBody }])),
    keepOutOfHidden,
    typeOverSelection,
  ];
}
