import type { Command } from "@codemirror/view";
import { EditorView } from "@codemirror/view";
import { editorHost, fileSetup } from "../context";
import { serverPosition } from "./completion";

async function jump(view: EditorView, offset: number): Promise<void> {
  const host = view.state.facet(editorHost);
  const { path } = view.state.facet(fileSetup);
  const found = await host?.shell.definition?.(path, serverPosition(view.state.doc, offset));
  if (found) await host?.open(found.path, found.line);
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
