import {
  autocompletion,
  closeCompletion,
  completionStatus,
  snippetCompletion,
  type Completion,
  type CompletionContext,
  type CompletionResult,
} from "@codemirror/autocomplete";
import type { EditorState, Extension } from "@codemirror/state";
import { ViewPlugin, type EditorView } from "@codemirror/view";
import { withEndStop } from "@/latex/completion-triggers";
import { mathSymbols } from "@/latex/symbols/symbols";

const MAX_OPTIONS = 60;

function commandCompletions(): Completion[] {
  const byName = new Map<string, Completion>();
  for (const { command, name, insert } of mathSymbols) {
    const label = /^\\[a-zA-Z]+/.exec(command)?.[0];
    if (!label || byName.has(label)) continue;
    const template = withEndStop(insert.replaceAll("{}", () => "{${}}"));
    byName.set(label, snippetCompletion(template, { label, detail: name }));
  }
  return [...byName.values()];
}

const COMMANDS = commandCompletions();

const COMMAND_BEFORE = /\\[a-zA-Z]*$/;

/** Whether the caret stands at the end of a control word (or a lone backslash) being typed. */
export function inCommandWord(state: EditorState): boolean {
  const { head, empty } = state.selection.main;
  if (!empty) return false;
  const line = state.doc.lineAt(head);
  return COMMAND_BEFORE.test(line.text.slice(Math.max(0, head - line.from - 64), head - line.from));
}

/**
 * Closes the list as soon as the caret leaves the word it completes. The list asks for new
 * options only after a short pause, and until then it keeps showing the old ones: typing
 * `\sqrt{x}` quickly would leave the options for `\s` open after the closing brace.
 */
const closeOutsideWord = ViewPlugin.define((view: EditorView) => {
  let scheduled = false;
  return {
    update({ docChanged, selectionSet, state }) {
      if (scheduled || !(docChanged || selectionSet)) return;
      if (completionStatus(state) === null || inCommandWord(state)) return;
      scheduled = true;
      queueMicrotask(() => {
        scheduled = false;
        if (!inCommandWord(view.state)) closeCompletion(view);
      });
    },
  };
});

function completeCommand(context: CompletionContext): CompletionResult | null {
  const typed = context.matchBefore(/\\[a-zA-Z]*/);
  if (!typed || (typed.text === "\\" && !context.explicit)) return null;
  const start = typed.text.toLowerCase();
  const options = COMMANDS.filter(({ label }) => label.toLowerCase().startsWith(start));
  return { from: typed.from, options: options.slice(0, MAX_OPTIONS) };
}

/** Completes the commands of the symbol table. The caller binds the keys of the list. */
export function symbolCompletion(): Extension {
  return [closeOutsideWord, completionConfig()];
}

function completionConfig(): Extension {
  return autocompletion({
    override: [completeCommand],
    activateOnTypingDelay: 40,
    icons: false,
    defaultKeymap: false,
    // Equal matches keep the order of the table, which has the common symbols first.
    compareCompletions: () => 0,
  });
}
