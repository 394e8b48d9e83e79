import type { EditorState, TransactionSpec } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { failureText } from "@/bridge/failure";
import { notices } from "@/kit/notices.svelte";
import type { PreambleNeeds } from "@/latex/edit-result";
import { preambleAdditions } from "@/latex/preamble/additions";
import { editorHost, fileSetup } from "./context";
import { documentText } from "./source/syntax";

export function isMainFile(state: EditorState): boolean {
  const { path, root } = state.facet(fileSetup);
  return path === root;
}

/**
 * Makes an edit and gives the main file's preamble what the edit needs in order to build. In the
 * main file itself, both are one undo step.
 */
export function dispatchWithNeeds(
  view: EditorView,
  edit: TransactionSpec,
  needs: PreambleNeeds,
): void {
  const session = view.state.facet(editorHost)?.session;
  const otherSources = session?.sources.besideMainFile();
  const additions = (mainText: string) => {
    const change = preambleAdditions(mainText, needs, otherSources);
    return change ? [change] : [];
  };

  if (isMainFile(view.state)) {
    view.dispatch(edit, { changes: additions(documentText(view.state)) });
    return;
  }
  view.dispatch(edit);
  session
    ?.changeRoot(additions)
    .catch((failure) => notices.show(`Couldn't update the preamble: ${failureText(failure)}`));
}
