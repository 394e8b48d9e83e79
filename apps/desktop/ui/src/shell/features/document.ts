import { redo, undo } from "@codemirror/commands";
import { singleChange } from "@/latex/scan/changes";
import { keysOf } from "@/settings/store.svelte";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";
import { presetName } from "./templates";

function showDocument(app: App, workspace: Workspace): Promise<void> {
  const { session, layout, editor } = workspace;
  return layout.panel.toggle("document", () => import("@/panels/document/DocumentPanel.svelte"), {
    get source() {
      return session.rootText ?? "";
    },
    get bibFiles() {
      return session.project.bibFiles;
    },
    get biber() {
      return session.build.toolchain?.biber ?? false;
    },
    get macros() {
      return session.structure.definitions.macros;
    },
    changePresetKeys: keysOf("layout"),
    pendingEdits: editor.pendingEdits,
    // The main file's history, when the editor shows it.
    onUndo: () => {
      if (editor.activePath === session.project.root) undo(editor.focused);
    },
    onRedo: () => {
      if (editor.activePath === session.project.root) redo(editor.focused);
    },
    // An edit of the buffer, so that the editor can undo it.
    onApply: (text) =>
      void session.changeRoot((current) => {
        const change = singleChange(current, text);
        return change ? [change] : [];
      }),
    onChangePreset: app.actions.find("layout") ? () => void app.actions.run("layout") : undefined,
    onEditLatex: () => {
      const root = session.project.root;
      if (root !== null) void editor.open(root, 1);
    },
  });
}

/** The Document panel: the layout preset's options, the title page and the preamble. */
export default function document(app: App): void {
  app.actions.addForProject({
    document: {
      run: (workspace) => showDocument(app, workspace),
      enabled: ({ session }) => session.project.root !== null,
      checked: ({ layout }) => layout.panel.id === "document",
      palette: ({ layout, session }) => ({
        label: layout.panel.id === "document" ? "Hide document settings" : "Show document settings",
        detail: presetName(session),
      }),
    },
  });
}
