/** What the user has chosen for single blocks. It outlives drawings and changes of mode. */
import { StateEffect, StateField, type EditorState } from "@codemirror/state";
import type { TransactionSpec } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { Block } from "@/latex/blocks/block";
import { setText, textKeys } from "@/settings/block-text";
import { editorHost, fileSetup } from "../context";

/** Shown as LaTeX; a drawing edited on a canvas; a comment or conditional unfolded. */
export type Choice = "source" | "canvas" | "open";

/** Names a block by its label, or failing that by its place among its like. */
export function blockKey(state: EditorState, { base, label, ordinal }: Block): string {
  return `${state.facet(fileSetup).path}::${base}::${label?.text ?? `#${ordinal}`}`;
}

function choiceKey(state: EditorState, block: Block, choice: Choice): string {
  return (choice === "source" ? "" : `${choice}::`) + blockKey(state, block);
}

const projectOf = (state: EditorState) => state.facet(editorHost)?.session.project.dir;

export const setChoice = StateEffect.define<{ key: string; on: boolean }>();

export const blockChoices = StateField.define<ReadonlySet<string>>({
  create(state) {
    const project = projectOf(state);
    return new Set(project === undefined ? [] : textKeys(project));
  },
  update(chosen, { effects }) {
    const changes = effects.filter((effect) => effect.is(setChoice));
    if (changes.length === 0) return chosen;
    const next = new Set(chosen);
    for (const { value } of changes) next[value.on ? "add" : "delete"](value.key);
    return next;
  },
});

export function isChosen(state: EditorState, block: Block, choice: Choice): boolean {
  const chosen = state.field(blockChoices);
  return chosen.size > 0 && chosen.has(choiceKey(state, block, choice));
}

/** Makes or takes back a choice, together with `also`. What is unfolded is not kept for next time. */
export function choose(
  view: EditorView,
  block: Block,
  choice: Choice,
  on: boolean,
  also: TransactionSpec = {},
): void {
  const key = choiceKey(view.state, block, choice);
  const project = projectOf(view.state);
  if (project !== undefined && choice !== "open") setText(project, key, on);
  view.dispatch({ effects: setChoice.of({ key, on }) }, also);
}
