import { figureAtCursor } from "@/editor/figures";
import { parentFolder } from "@/kit/paths";
import { FileTree } from "@/panels/file-tree/file-tree.svelte";
import type { SidebarActions } from "@/panels/sidebar/actions";
import Sidebar from "@/panels/sidebar/Sidebar.svelte";
import type { App } from "../app.svelte";
import { view } from "../views/view";
import { perProject, type Workspace } from "../workspace/workspace.svelte";

const fileTreeOf = perProject(
  (workspace) =>
    new FileTree(workspace.session, {
      edit: (path) => void workspace.editor.open(path),
      quickLook: (path) => void quickLook(workspace, path),
    }),
);

function quickLook(workspace: Workspace, path: string): Promise<void> {
  const { session, editor, dialogs } = workspace;
  return dialogs.open(() => import("@/preview/QuickLook.svelte"), {
    project: session.project.dir,
    path,
    canInsert: session.project.kindOf(editor.activePath ?? "") === "tex",
    onInsert() {
      workspace.showEditor();
      editor.run(figureAtCursor(path));
    },
  });
}

function startCreating(workspace: Workspace, kind: "file" | "folder"): void {
  workspace.layout.showSidebar();
  fileTreeOf(workspace).startCreating(kind, parentFolder(workspace.session.active ?? ""));
}

function sidebarActions({ actions, projects }: App, workspace: Workspace): SidebarActions {
  return {
    run: (action) => actions.run(action),
    isEnabled: (action) => actions.isEnabled(action),
    openProject: (folder) => void projects.open(folder),
    openPlace: (path, line) => workspace.editor.open(path, line),
    showProblems: () => workspace.showProblems(),
  };
}

export default function sidebar(app: App): void {
  app.actions.addForProject({
    "new-file": { run: (workspace) => startCreating(workspace, "file") },
    "new-folder": { run: (workspace) => startCreating(workspace, "folder") },
  });
  app.slots.sidebar.push((workspace) =>
    view(Sidebar, {
      tree: fileTreeOf(workspace),
      extras: workspace.sidebar,
      actions: sidebarActions(app, workspace),
      floating: workspace.layout.sidebarFloats,
    }),
  );
}
