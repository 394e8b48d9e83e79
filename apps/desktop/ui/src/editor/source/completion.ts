import {
  autocompletion,
  snippetCompletion,
  type Completion,
  type CompletionContext,
  type CompletionSource,
} from "@codemirror/autocomplete";
import type { Extension, Text } from "@codemirror/state";
import {
  asksServer,
  matchingSnippets,
  NAME_CHARACTERS,
  snippetTemplate,
  snippetWord,
  type Snippet,
} from "@/latex/completion-triggers";
import { nameSet } from "@/latex/scan/characters";

/** A place as the language server counts it: both numbers start at 0. */
export interface ServerPosition {
  line: number;
  character: number;
}

export interface CompletionItem {
  label: string;
  insert: string;
  detail?: string | null;
  kind: string;
  /** The text that the item replaces. */
  range?: { start: ServerPosition } | null;
}

export type CompletionServer = (
  position: ServerPosition,
  before: string,
) => Promise<readonly CompletionItem[]>;

const SHOWN_KINDS = nameSet("command environment label citation file snippet");

function textBefore({ state, pos }: CompletionContext): string {
  return state.sliceDoc(state.doc.lineAt(pos).from, pos);
}

export function serverPosition(doc: Text, offset: number): ServerPosition {
  const line = doc.lineAt(offset);
  return { line: line.number - 1, character: offset - line.from };
}

function replacedFrom(context: CompletionContext, { range }: CompletionItem): number {
  if (!range)
    return context.matchBefore(new RegExp(`${NAME_CHARACTERS.source}$`, "u"))?.from ?? context.pos;
  const { doc } = context.state;
  return Math.min(
    doc.line(Math.min(range.start.line + 1, doc.lines)).from + range.start.character,
    context.pos,
  );
}

export function serverSource(server: CompletionServer): CompletionSource {
  return async (context) => {
    const before = textBefore(context);
    if (!context.explicit && !asksServer(before)) return null;
    const items = await server(serverPosition(context.state.doc, context.pos), before);
    if (items.length === 0) return null;
    return {
      from: replacedFrom(context, items[0]),
      options: items.map(({ label, insert, detail, kind }, index) => ({
        label,
        apply: insert,
        detail: detail ?? undefined,
        type: kind,
        boost: -index / items.length,
      })),
      validFor: new RegExp(`^${NAME_CHARACTERS.source}$`, "u"),
    };
  };
}

export function snippetSource(snippets: readonly Snippet[]): CompletionSource {
  return (context) => {
    const word = snippetWord(textBefore(context), context.explicit);
    const offered = word === null ? [] : matchingSnippets(snippets, word, context.explicit);
    if (word === null || offered.length === 0) return null;
    return {
      from: context.pos - word.length,
      options: offered.map(({ label, detail, body }) =>
        snippetCompletion(snippetTemplate(body), { label, detail, type: "snippet", boost: -1 }),
      ),
      filter: false,
    };
  };
}

function kindLabel({ type = "" }: Completion): Node | null {
  if (!SHOWN_KINDS.has(type)) return null;
  return Object.assign(document.createElement("span"), {
    className: "cm-completionKind",
    textContent: type,
  });
}

/** Offers the language server's items and the snippets while the user types. */
export function completion(server: CompletionServer, snippets: readonly Snippet[]): Extension {
  return autocompletion({
    override: [serverSource(server), snippetSource(snippets)],
    icons: false,
    activateOnTypingDelay: 60,
    maxRenderedOptions: 80,
    closeOnBlur: true,
    addToOptions: [{ render: kindLabel, position: 90 }],
  });
}
