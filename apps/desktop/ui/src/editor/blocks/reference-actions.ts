/** What can be done with a reference list that is written in the document. */
import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { convertBibitems } from "@/latex/bibtex/from-bibitem";
import { addReferenceItem } from "@/latex/block-edits/reference-items";
import type { Block } from "@/latex/blocks/block";
import { BoundedCache } from "@/latex/scan/bounded-cache";
import { moveReferences } from "@/session/references/bibliography-writer";
import { editorHost, fileSetup } from "../context";
import { documentText } from "../source/syntax";

const conversions = new BoundedCache<string, ReturnType<typeof convertBibitems>>(4);

function converted(state: EditorState, { bodyFrom, bodyTo }: Block) {
  const body = state.sliceDoc(bodyFrom, bodyTo);
  return conversions.remember(body, () => convertBibitems(body));
}

/** Why the references cannot move to a `.bib` file: empty when they can, null without a project. */
export function obstacleToMoving(state: EditorState, block: Block): string | null {
  if (!state.facet(editorHost)) return null;
  const { entries, failed } = converted(state, block);
  if (failed.length > 0) return `Couldn't read ${failed.join(", ")}`;
  return entries.length > 0 ? "" : "No references to move yet";
}

export async function moveToBibFile(view: EditorView, block: Block): Promise<void> {
  const { state } = view;
  const session = state.facet(editorHost)?.session;
  if (!session || state.readOnly || obstacleToMoving(state, block) !== "") return;
  const { path } = state.facet(fileSetup);
  const source = state.sliceDoc(block.from, block.to);
  const insert = await moveReferences(session, converted(state, block).entries);
  if (insert === null) return;
  // The user may have typed, or gone to another file, while the entries were being written.
  const plan = (text: string) => {
    const from = text.indexOf(source);
    return from < 0 ? [] : [{ from, to: from + source.length, insert }];
  };
  if (view.state.facet(fileSetup).path !== path) {
    await session.buffers.change(path, plan);
    return;
  }
  view.dispatch({ changes: plan(documentText(view.state)), userEvent: "input.references" });
}

/** Adds an item and selects its key. */
export function addReference(view: EditorView, block: Block): void {
  if (view.state.readOnly) return;
  const { changes, cursor: anchor } = addReferenceItem(documentText(view.state), block);
  view.dispatch({ changes, selection: { anchor }, scrollIntoView: true, userEvent: "input.block" });
  view.focus();
  requestAnimationFrame(() => {
    const { node } = view.domAtPos(view.state.selection.main.head);
    const line = (node instanceof Element ? node : node.parentElement)?.closest(".cm-line");
    const key = line?.querySelector<HTMLInputElement>(".cm-reference-key");
    key?.focus();
    key?.select();
  });
}
