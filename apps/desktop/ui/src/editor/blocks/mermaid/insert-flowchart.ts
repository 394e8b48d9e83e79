/** Insert Flowchart: a new diagram file, and a figure that includes its PDF at the cursor. */
import type { EditorView } from "@codemirror/view";
import { notices } from "@/kit/notices.svelte";
import { folderOf } from "@/latex/scan/paths";
import { editorHost } from "../../context";
import { dispatchWithNeeds } from "../../preamble-needs";
import { createMermaid } from "./diagram-files";

const FIRST_NAME = "diagrams/flowchart";

export function flowchartFigure(reference: string): string {
  return [
    "\\begin{figure}",
    "  \\centering",
    `  \\includegraphics[width=0.8\\linewidth]{${reference}}`,
    "  \\caption{Flowchart}",
    "\\end{figure}",
    "",
  ].join("\n");
}

export async function insertFlowchart(view: EditorView): Promise<void> {
  const project = view.state.facet(editorHost)?.session.project;
  if (!project?.root || view.state.readOnly) return;
  const reference = await createMermaid(project.dir, folderOf(project.root), FIRST_NAME);
  if (!reference) {
    notices.show("Couldn't create the diagram file.");
    return;
  }
  const { from, to } = view.state.selection.main;
  const line = view.state.doc.lineAt(from);
  const before = from === line.from ? "" : "\n";
  const insert = `${before}${flowchartFigure(reference)}`;
  dispatchWithNeeds(
    view,
    {
      changes: { from, to, insert },
      selection: { anchor: from + insert.length },
      userEvent: "input.snippet",
      scrollIntoView: true,
    },
    { packages: ["graphicx"] },
  );
}
