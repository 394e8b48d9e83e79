/** Macros whose values decide what blocks show, and the ways to them. */
import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { failureText } from "@/bridge/failure";
import { notices } from "@/kit/notices.svelte";
import { findDefinitionBody } from "@/latex/blocks/branches";
import { replaceDefinitionBody } from "@/latex/readers/definitions";
import { singleChange } from "@/latex/scan/changes";
import { expandMacros } from "@/latex/scan/expansion";
import { editorHost, fileSetup, projectData } from "../context";
import { documentText } from "../source/syntax";

function ownDefinition(state: EditorState, name: string) {
  const text = documentText(state);
  // Reading the definitions of a long text takes too long to do in vain.
  const mayDefine = new RegExp(String.raw`(?:def|command\*?)\s*\{?\\${name}(?![a-zA-Z])`);
  return mayDefine.test(text) ? findDefinitionBody(text, name) : null;
}

/** The macro's expanded value; this file's text is more current than the project's definitions. */
export function macroValue(state: EditorState, name: string): string | null {
  const { definitions, macros } = state.facet(projectData);
  const body: string | undefined =
    ownDefinition(state, name)?.body ?? definitions.get(name)?.body ?? macros[`\\${name}`];
  return body === undefined ? null : expandMacros(body, definitions).trim();
}

/** Where another file defines the macro. */
export function definitionElsewhere(state: EditorState, name: string) {
  const definition = state.facet(projectData).definitions.get(name);
  const elsewhere = definition?.path && definition.path !== state.facet(fileSetup).path;
  return elsewhere && !ownDefinition(state, name) ? definition : null;
}

export function setDefinitionIn(state: EditorState, path: string, name: string, body: string) {
  const replace = (text: string) => {
    const change = singleChange(text, replaceDefinitionBody(text, name, body) ?? text);
    return change ? [change] : [];
  };
  state
    .facet(editorHost)
    ?.session.buffers.change(path, replace)
    .catch((failure) => notices.show(`Couldn't change ${path}: ${failureText(failure)}`));
}

export function setMacroValue(view: EditorView, name: string, value: string): void {
  const { state } = view;
  if (state.readOnly) return;
  const [own, other] = [ownDefinition(state, name), definitionElsewhere(state, name)];
  if (own) {
    const changes = { from: own.offset, to: own.offset + own.body.length, insert: value };
    view.dispatch({ changes, userEvent: "input.block" });
  } else if (other) setDefinitionIn(state, other.path, name, value);
}
