import { citeAt, citeInCell } from "@/editor/citation";
import { notices } from "@/kit/notices.svelte";
import { keysOf } from "@/settings/store.svelte";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

function cite({ editor, session }: Workspace, key: string): void {
  if (editor.run(citeInCell([key], "over"))) return;
  const view = editor.focused;
  const answer = citeAt(view.state, key, editor.activePath === session.project.root);
  if (typeof answer === "string") return notices.hint(answer);
  editor.dispatch(() => answer);
}

/** The bibliography panel: the project's references, and new ones by DOI or arXiv id. */
export default function bibliography(app: App): void {
  app.actions.addForProject({
    bibliography: {
      run: (workspace) =>
        workspace.layout.panel.toggle(
          "bibliography",
          () => import("@/panels/bibliography/BibliographyPanel.svelte"),
          {
            session: workspace.session,
            zoteroKeys: keysOf("cite-zotero"),
            onCite: (key) => cite(workspace, key),
            onOpen: (file, line) => void workspace.editor.open(file, line),
            onZotero: app.actions.find("cite-zotero")
              ? () => void app.actions.run("cite-zotero")
              : undefined,
          },
        ),
      checked: ({ layout }) => layout.panel.id === "bibliography",
      palette: ({ layout }) => ({
        label: layout.panel.id === "bibliography" ? "Hide bibliography" : "Show bibliography",
      }),
    },
  });
}
