import { Transaction, type Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { editorHost } from "./context";

const TYPING_EVENTS = [
  "input.type",
  "input.list",
  "input.markdown",
  "input.complete",
  "delete.backward",
  "delete.forward",
  "delete.block",
];

/** Tells the shell when the user types. A composition counts once, when it ends with text. */
export function typingReports(): Extension {
  const report = (view: EditorView) => view.state.facet(editorHost)?.shell.onTyping();
  return [
    EditorView.updateListener.of(({ view, transactions }) => {
      if (transactions.some(isTyping)) report(view);
    }),
    EditorView.domEventObservers({
      compositionend(event, view) {
        if (event.data) report(view);
      },
    }),
  ];
}

/** Whether a transaction is the user typing: it changes the text by a typing event. */
export function isTyping(transaction: Transaction): boolean {
  if (!transaction.docChanged || transaction.isUserEvent("input.type.compose")) return false;
  return (
    transaction.annotation(Transaction.userEvent) === "input" ||
    TYPING_EVENTS.some((event) => transaction.isUserEvent(event))
  );
}
