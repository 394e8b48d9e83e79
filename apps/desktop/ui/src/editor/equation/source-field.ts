import {
  closeBrackets,
  closeBracketsKeymap,
  closeCompletion,
  completionKeymap,
  completionStatus,
} from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap, insertNewline } from "@codemirror/commands";
import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { EditorView, keymap, placeholder, type KeyBinding } from "@codemirror/view";
import { tags } from "@lezer/highlight";
import { latexLanguage } from "../source/language";
import type { EquationField, FieldEvents } from "./equation.svelte";
import { inCommandWord, symbolCompletion } from "./symbol-completion";

export interface SourceFieldOptions extends FieldEvents {
  parent: HTMLElement;
  latex: string;
  /** Whether Enter breaks the line and Shift+Enter submits, or the other way round. */
  multiline(): boolean;
  label?: string;
}

const theme = EditorView.theme({
  "&.cm-focused": { outline: "none" },
  ".cm-scroller": { maxHeight: "168px", fontFamily: "var(--font-text)", lineHeight: "1.55" },
  ".cm-content": {
    padding: "var(--space-3) var(--space-4)",
    caretColor: "var(--accent)",
    WebkitUserSelect: "text",
  },
  ".cm-line": { padding: "0" },
  ".cm-placeholder": { color: "var(--mute)" },
  ".cm-tooltip": {
    overflow: "hidden",
    border: "1px solid var(--line)",
    borderRadius: "var(--radius)",
    background: "var(--panel)",
    boxShadow: "var(--shadow-pop)",
  },
  ".cm-tooltip.cm-tooltip-autocomplete > ul": { fontFamily: "var(--font-text)" },
  ".cm-tooltip.cm-tooltip-autocomplete > ul > li": { padding: "var(--space-1) var(--space-2)" },
  ".cm-completionMatchedText": { fontWeight: "600", textDecoration: "none" },
  ".cm-completionDetail": { color: "var(--mute)", font: "var(--text-xs) var(--font-ui)" },
  ".cm-tooltip-autocomplete > ul > li[aria-selected]": {
    background: "var(--accent-soft)",
    color: "var(--ink)",
  },
});

const colours = HighlightStyle.define([
  { tag: tags.tagName, color: "var(--accent)" },
  { tag: [tags.brace, tags.operator], color: "var(--mute)" },
  { tag: tags.comment, color: "var(--mute)", fontStyle: "italic" },
]);

function fieldKeys({ multiline, onSubmit, onCancel }: SourceFieldOptions): KeyBinding[] {
  const always = (action: () => void) => () => {
    action();
    return true;
  };
  const [submit, cancel] = [always(onSubmit), always(onCancel)];
  return [
    // The list's own Escape also claims the key while it has nothing to show yet.
    { key: "Escape", run: (view) => completionStatus(view.state) !== "active" && cancel() },
    // A list left from a word the caret has moved past must not take Enter.
    {
      key: "Enter",
      run: (view) => {
        if (completionStatus(view.state) !== null && !inCommandWord(view.state))
          closeCompletion(view);
        return false;
      },
    },
    ...completionKeymap,
    { key: "Mod-Enter", run: submit },
    {
      key: "Enter",
      run: (view) => (multiline() ? insertNewline(view) : submit()),
      shift: (view) => (multiline() ? submit() : insertNewline(view)),
    },
  ];
}

/** A small editor for the LaTeX of one formula. */
export function sourceField(options: SourceFieldOptions): EquationField {
  const { parent, latex, label = "Equation source", onChange } = options;
  const view = new EditorView({
    parent,
    doc: latex,
    selection: { anchor: latex.length },
    extensions: [
      keymap.of([
        ...fieldKeys(options),
        ...closeBracketsKeymap,
        ...defaultKeymap,
        ...historyKeymap,
      ]),
      history(),
      latexLanguage(),
      closeBrackets(),
      symbolCompletion(),
      placeholder("Type LaTeX, such as \\frac{a}{b}"),
      syntaxHighlighting(colours),
      theme,
      EditorView.lineWrapping,
      EditorView.contentAttributes.of({
        spellcheck: "false",
        autocapitalize: "off",
        autocorrect: "off",
        "aria-label": label,
      }),
      EditorView.updateListener.of(({ docChanged, state }) => {
        if (docChanged) onChange(state.doc.toString());
      }),
    ],
  });
  return {
    setValue(text) {
      if (text === view.state.doc.toString()) return;
      const changes = { from: 0, to: view.state.doc.length, insert: text };
      view.dispatch({ changes, selection: { anchor: text.length } });
    },
    focus: () => view.focus(),
    destroy: () => view.destroy(),
  };
}
