import type { EditorView } from "@codemirror/view";
import { element } from "@/kit/element";
import { isComposing } from "@/kit/focus-trap";
import { writtenOnClose } from "../../pending-edits";

export interface InlineField {
  text: string;
  placeholder: string;
  className: string;
  label: string;
  /** Called on leaving the field with a changed text. */
  commit(text: string, field: HTMLElement): void;
  /** What the field shows in place of `text` until it is edited. */
  display?(): Node[];
}

const onOneLine = (text: string) => text.replace(/\s*[\r\n]\s*/g, " ");

function selectContent(field: HTMLElement, caretAtEnd: boolean): void {
  getSelection()?.selectAllChildren(field);
  if (caretAtEnd) getSelection()?.collapseToEnd();
}

/** A line of text inside a widget that is edited where it stands. Enter keeps, Escape restores. */
export function inlineField(view: EditorView, options: InlineField): HTMLElement {
  const field = element("span", `cm-inline-field ${options.className}`);
  const original = onOneLine(options.text).trim();
  let committed = original;
  let editing = false;

  const markEmpty = () => field.classList.toggle("cm-inline-empty", field.textContent === "");
  function show(): void {
    const display = committed === original ? options.display?.() : undefined;
    field.replaceChildren(...(display ?? (committed ? [committed] : [])));
    markEmpty();
  }

  function onKey(event: KeyboardEvent): void {
    if (isComposing(event)) return;
    if (event.key === "Escape") field.textContent = committed;
    if (event.key === "Enter" || event.key === "Escape") view.focus();
    else if (event.ctrlKey && event.key === "a") selectContent(field, false);
    else return;
    event.preventDefault();
  }

  function onFocus(): void {
    if (!editing && options.display) field.textContent = committed;
    if (!editing && (options.display || !field.matches(":hover"))) selectContent(field, true);
    editing = true;
  }

  function onBlur({ relatedTarget }: FocusEvent): void {
    const text = onOneLine(field.textContent).trim();
    const changed = text !== committed;
    committed = text;
    // The window has lost the focus, and will hand it back to this field.
    editing = document.activeElement === field;
    if (!editing) show();
    if (changed) options.commit(text, field);
    if (!editing && !relatedTarget) view.focus();
  }

  field.setAttribute("contenteditable", view.state.readOnly ? "false" : "plaintext-only");
  field.setAttribute("role", "textbox");
  field.setAttribute("aria-label", options.label);
  field.dataset.placeholder = options.placeholder;
  field.tabIndex = 0;
  field.spellcheck = true;
  field.addEventListener("keydown", onKey);
  field.addEventListener("focus", onFocus);
  field.addEventListener("blur", onBlur);
  field.addEventListener("input", markEmpty);
  // Kept as typed, focused, should the close be called off.
  writtenOnClose(view, field, () => {
    const text = onOneLine(field.textContent).trim();
    if (text === committed) return;
    committed = text;
    options.commit(text, field);
  });
  field.addEventListener("paste", (event) => {
    event.preventDefault();
    // The one way to insert text that the field's own undo knows of.
    const text = onOneLine(event.clipboardData?.getData("text/plain") ?? "");
    document.execCommand("insertText", false, text);
  });
  show();
  return field;
}
