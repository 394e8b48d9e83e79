import {
  autocompletion,
  closeCompletion,
  completionStatus,
  snippet,
  type Completion,
  type CompletionContext,
  type CompletionSource,
} from "@codemirror/autocomplete";
import {
  EditorState,
  type Extension,
  type StateEffect,
  type Text,
  type Transaction,
} from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import {
  asksServer,
  matchingSnippets,
  NAME_CHARACTERS,
  snippetTemplate,
  snippetWord,
  type Snippet,
} from "@/latex/completion-triggers";
import { nameSet } from "@/latex/scan/characters";
import type { CompletionItem, ServerPosition } from "@/session/language-server/completion-items";
import { editorHost, fileSetup } from "../context";
import { fitsClass } from "@/latex/slash/entries";
import { documentClassOf } from "../document-class";
import { dispatchWithNeeds } from "../preamble-needs";
import { positionContext } from "./context";

/** A snippet, with the packages that its text needs. */
export interface CatalogueSnippet extends Snippet {
  packages: readonly string[];
}

const SHOWN_KINDS = nameSet("command environment label citation file snippet");

function textBefore({ state, pos }: CompletionContext): string {
  return state.sliceDoc(state.doc.lineAt(pos).from, pos);
}

/** The place as the language server counts it: lines from 0, characters in UTF-16 units. */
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

type Complete = (
  path: string,
  position: ServerPosition,
  before: string,
) => Promise<CompletionItem[]>;

/**
 * The language server's items, asked for after a command's backslash or in an opened argument.
 * They come from `ask`, or from the editor's shell.
 */
export const serverSource =
  (ask?: Complete): CompletionSource =>
  async (context) => {
    const before = textBefore(context);
    const complete = ask ?? context.state.facet(editorHost)?.shell.complete;
    if (!complete || (!context.explicit && !asksServer(before))) return null;
    const { path } = context.state.facet(fileSetup);
    const items = await complete(path, serverPosition(context.state.doc, context.pos), before);
    // An empty list rather than none: the editor asks again for what was typed or asked for while
    // the server answered, which it doesn't after no result.
    if (items.length === 0) return { from: context.pos, options: [] };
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

function applySnippet({ body, packages }: CatalogueSnippet) {
  const insert = snippet(snippetTemplate(body));
  return (view: EditorView, completion: Completion, from: number, to: number) => {
    insert(view, completion, from, to);
    if (packages.length > 0) dispatchWithNeeds(view, {}, { packages });
  };
}

/**
 * The snippets that build here: one of a slide class only in that class, and one of math in
 * math, or in text inside a display of its own.
 */
function buildingHere(
  entry: CatalogueSnippet,
  context: CompletionContext,
): CatalogueSnippet | null {
  const { state, pos } = context;
  if (entry.documentClass && !fitsClass(entry, documentClassOf(state))) return null;
  if (!entry.math || positionContext(state, pos) === "math") return entry;
  return { ...entry, body: `\\[ ${entry.body.replace(/\s*\n\s*/g, " ")} \\]` };
}

export function snippetSource(snippets: readonly CatalogueSnippet[]): CompletionSource {
  return (context) => {
    const word = snippetWord(textBefore(context), context.explicit);
    const matching = word === null ? [] : matchingSnippets(snippets, word, context.explicit);
    const offered = matching.flatMap((entry) => buildingHere(entry, context) ?? []);
    if (word === null || offered.length === 0) return null;
    return {
      from: context.pos - word.length,
      options: offered.map((entry) => ({
        label: entry.label,
        detail: entry.detail,
        type: "snippet",
        boost: -1,
        apply: applySnippet(entry),
      })),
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

/**
 * The effect that settles the completion back to idle. The library keeps it to itself, so it is
 * taken from what its own close command dispatches, once, on a state where a query is pending.
 */
const settleEffect: StateEffect<unknown> | null = (() => {
  let pending = EditorState.create({ extensions: autocompletion({ override: [() => null] }) });
  pending = pending.update({ changes: { from: 0, insert: "x" }, userEvent: "input.type" }).state;
  let effect: StateEffect<unknown> | null = null;
  closeCompletion({
    state: pending,
    dispatch: (spec: { effects?: StateEffect<unknown> }) => (effect = spec.effects ?? null),
  } as unknown as EditorView);
  return effect;
})();

/** Whether a source would offer anything for the text before the cursor, typed without asking. */
function couldOffer(before: string, snippets: readonly CatalogueSnippet[]): boolean {
  if (asksServer(before)) return true;
  const word = snippetWord(before, false);
  return word !== null && matchingSnippets(snippets, word, false).length > 0;
}

/**
 * Typing a letter that no source answers leaves the completion idle. Otherwise the library marks
 * it pending and, a moment later, sends a second update of the whole editor only to say that
 * nothing came.
 */
function idleWhereNothingOffers(snippets: readonly CatalogueSnippet[]): Extension {
  if (!settleEffect) return [];
  const settle = settleEffect;
  return EditorState.transactionExtender.of((tr: Transaction) => {
    if (!tr.isUserEvent("input.type") || completionStatus(tr.startState) !== null) return null;
    const head = tr.newSelection.main.head;
    const before = tr.newDoc.sliceString(tr.newDoc.lineAt(head).from, head);
    return couldOffer(before, snippets) ? null : { effects: settle };
  });
}

/** Offers the language server's items and the snippets while the user types. */
export function completion(snippets: readonly CatalogueSnippet[]): Extension {
  return [idleWhereNothingOffers(snippets), offering(snippets)];
}

function offering(snippets: readonly CatalogueSnippet[]): Extension {
  return autocompletion({
    override: [serverSource(), snippetSource(snippets)],
    icons: false,
    activateOnTypingDelay: 60,
    maxRenderedOptions: 80,
    closeOnBlur: true,
    addToOptions: [{ render: kindLabel, position: 90 }],
  });
}
