import { insertFlowchart } from "@/editor/blocks/mermaid/insert-flowchart";
import { refreshStaleDiagrams } from "@/editor/blocks/mermaid/diagram-files";
import { refreshBlocks } from "@/editor/blocks/field";
import { picturesOf } from "@/editor/blocks/pictures";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

/** Diagram PDFs that fell behind their sources, for instance while the project was closed. */
function refreshDiagrams({ session, editor }: Workspace): void {
  void refreshStaleDiagrams(session.project.dir).then((written) => {
    if (written.length === 0) return;
    const pictures = picturesOf(session);
    for (const pdf of written) pictures.changed(pdf);
    editor.broadcast(refreshBlocks.of(null));
  });
}

/** Mermaid diagrams: new ones from the menu, and PDFs kept in step with their sources. */
export default function diagrams({ actions, projects }: App): void {
  projects.onOpen(refreshDiagrams);
  actions.addForProject({
    flowchart: {
      run: ({ editor }) => void insertFlowchart(editor.focused),
      enabled: ({ editor }) => !editor.focused.state.readOnly,
    },
  });
}
