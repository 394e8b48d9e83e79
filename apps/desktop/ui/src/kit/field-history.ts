/**
 * Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) in a text field take back and redo that field's own typing,
 * as in any program's fields. This WebKit gives its fields no undo of their own, so each field
 * keeps the states its typing left here. Fields in the editor, and keys another handler has
 * used, are left alone.
 */

type Field = HTMLInputElement | HTMLTextAreaElement;

const TEXT_FIELD =
  "textarea, input:not([type=checkbox], [type=radio], [type=button], [type=range], [type=submit], [type=reset], [type=file], [type=color])";

/** Typing after this pause is a step of its own. */
export const STEP_PAUSE_MS = 600;

interface State {
  value: string;
  start: number;
  end: number;
}

interface History {
  undone: State[];
  redone: State[];
  /** When the last typing was, and whether it deleted, put in a space or other text. */
  at: number;
  kind: string;
  /** The text that the field's own typing left; another text was set from outside. */
  left: string;
}

const histories = new WeakMap<Field, History>();

function fieldOf(target: EventTarget | null): Field | null {
  if (!(target instanceof Element)) return null;
  const field = target.closest(TEXT_FIELD);
  return field && !field.closest(".cm-editor") ? (field as Field) : null;
}

const stateOf = (field: Field): State => ({
  value: field.value,
  start: field.selectionStart ?? field.value.length,
  end: field.selectionEnd ?? field.value.length,
});

/** Whether the key asks for an undo or a redo. */
function stepOf(event: KeyboardEvent): "undo" | "redo" | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === "z" || event.code === "KeyZ") return event.shiftKey ? "redo" : "undo";
  if ((key === "y" || event.code === "KeyY") && !event.shiftKey) return "redo";
  return null;
}

function beforeTyping(event: InputEvent): void {
  const field = fieldOf(event.target);
  if (!field || event.inputType.startsWith("history")) return;
  let history = histories.get(field);
  // Text set from outside, as when the field follows the file, is where a new history starts.
  if (!history || history.left !== field.value) {
    history = { undone: [], redone: [], at: 0, kind: "", left: field.value };
    histories.set(field, history);
  }
  const kind = event.inputType.startsWith("delete")
    ? "delete"
    : /^\s+$/.test(event.data ?? "")
      ? "space"
      : "insert";
  // A step ends at a pause, between typing and deleting, and where a word ends.
  const starts =
    event.timeStamp - history.at > STEP_PAUSE_MS ||
    (kind === "delete") !== (history.kind === "delete") ||
    (kind === "space" && history.kind === "insert");
  if (starts) {
    history.undone.push(stateOf(field));
  }
  history.at = event.timeStamp;
  history.kind = kind;
  history.redone = [];
}

function typed(event: Event): void {
  const field = fieldOf(event.target);
  const history = field && histories.get(field);
  if (history) history.left = field.value;
}

/** Undoes or redoes the field's typing for Ctrl+Z and its kin. Answers whether it used the key. */
export function fieldHistoryKey(event: KeyboardEvent): boolean {
  const step = stepOf(event);
  const field = step && !event.defaultPrevented ? fieldOf(event.target) : null;
  if (!step || !field) return false;
  event.preventDefault();
  const history = histories.get(field);
  if (!history || history.left !== field.value) return true;
  const [from, to] =
    step === "undo" ? [history.undone, history.redone] : [history.redone, history.undone];
  const state = from.pop();
  if (!state) return true;
  to.push(stateOf(field));
  field.value = state.value;
  field.setSelectionRange(state.start, state.end);
  history.left = state.value;
  history.at = 0;
  // What listens to the field's typing follows, as it does for a typed change.
  const inputType = step === "undo" ? "historyUndo" : "historyRedo";
  field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType }));
  return true;
}

/** Gives every text field of the window its own undo and redo. */
export function installFieldHistory(target: Window): void {
  target.addEventListener("beforeinput", beforeTyping, true);
  target.addEventListener("input", typed, true);
  target.addEventListener("keydown", (event) => void fieldHistoryKey(event));
}
