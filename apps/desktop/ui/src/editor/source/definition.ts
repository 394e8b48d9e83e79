import type { Command } from "@codemirror/view";
import { EditorView } from "@codemirror/view";
import { editorHost, fileSetup } from "../context";
import { serverPosition } from "./completion";

/**
 * The server may answer long after it was asked, while it indexes the project. By then the writer
 * may have typed on, moved the cursor or opened another file: a jump would take them away.
 */
async function jump(view: EditorView, offset: number): Promise<void> {
  const asked = view.state;
  const host = asked.facet(editorHost);
  const { path } = asked.facet(fileSetup);
  const found = await host?.shell.definition?.(path, serverPosition(asked.doc, offset));
  const movedOn = view.state.doc !== asked.doc || !view.state.selection.eq(asked.selection);
  if (found && !movedOn) await host?.open(found.path, found.line);
}

/** Jumps to where the name at the cursor is defined. */
export const goToDefinition: Command = (view) => {
  if (!view.state.facet(editorHost)?.shell.definition) return false;
  void jump(view, view.state.selection.main.head);
  return true;
};

/** Ctrl+click (or Super+click) jumps to the definition of the name under the pointer. */
export const definitionClick = EditorView.domEventHandlers({
  mousedown(event, view) {
    if (event.button !== 0 || !(event.ctrlKey || event.metaKey)) return false;
    const offset = view.posAtCoords({ x: event.clientX, y: event.clientY });
    if (offset === null || !view.state.facet(editorHost)?.shell.definition) return false;
    event.preventDefault();
    void jump(view, offset);
    return true;
  },
});
