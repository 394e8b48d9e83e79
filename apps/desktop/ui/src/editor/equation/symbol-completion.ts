import {
  autocompletion,
  snippetCompletion,
  type Completion,
  type CompletionContext,
  type CompletionResult,
} from "@codemirror/autocomplete";
import type { Extension } from "@codemirror/state";
import { mathSymbols } from "@/latex/symbols/symbols";

const MAX_OPTIONS = 60;

function commandCompletions(): Completion[] {
  const byName = new Map<string, Completion>();
  for (const { command, name, insert } of mathSymbols) {
    const label = /^\\[a-zA-Z]+/.exec(command)?.[0];
    if (!label || byName.has(label)) continue;
    const template = insert.replaceAll("{}", () => "{${}}");
    byName.set(label, snippetCompletion(template, { label, detail: name }));
  }
  return [...byName.values()];
}

const COMMANDS = commandCompletions();

function completeCommand(context: CompletionContext): CompletionResult | null {
  const typed = context.matchBefore(/\\[a-zA-Z]*/);
  if (!typed || (typed.text === "\\" && !context.explicit)) return null;
  const start = typed.text.toLowerCase();
  const options = COMMANDS.filter(({ label }) => label.toLowerCase().startsWith(start));
  return { from: typed.from, options: options.slice(0, MAX_OPTIONS) };
}

/** Completes the commands of the symbol table. The caller binds the keys of the list. */
export function symbolCompletion(): Extension {
  return autocompletion({
    override: [completeCommand],
    activateOnTypingDelay: 40,
    icons: false,
    defaultKeymap: false,
    // Equal matches keep the order of the table, which has the common symbols first.
    compareCompletions: () => 0,
  });
}
