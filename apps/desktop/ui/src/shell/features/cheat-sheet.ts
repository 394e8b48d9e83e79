import { editEquation } from "@/editor/equation/edit-equation";
import { insertEntry, insertSymbol } from "@/editor/insert-entry";
import { readPreamble } from "@/latex/preamble/read";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

function loadedPackages(workspace: Workspace | null): string[] {
  const preamble = readPreamble(workspace?.session.rootText ?? "");
  return preamble?.packages.map(({ name }) => name) ?? [];
}

function isWritable({ editorShown, editor }: Workspace): boolean {
  return editorShown && !editor.focused.state.readOnly;
}

function openSymbols(workspace: Workspace): Promise<void> {
  return workspace.dialogs.open(() => import("@/panels/symbols/SymbolsPalette.svelte"), {
    loadedPackages: loadedPackages(workspace),
    onInsert: (symbol) => workspace.editor.run(insertSymbol(symbol)),
  });
}

function openCheatSheet(app: App, initial: string | null): Promise<void> {
  const workspace = app.projects.shown;
  return (workspace ?? app).dialogs.open(() => import("@/panels/cheat-sheet/CheatSheet.svelte"), {
    initial,
    loadedPackages: loadedPackages(workspace),
    canInsert: workspace !== null && isWritable(workspace),
    onInsert: (entry) => workspace?.editor.run(insertEntry(entry)),
  });
}

/** Help with writing LaTeX: the cheat sheet, the symbols palette and the equation editor. */
export default function (app: App): void {
  app.actions.add({ cheatsheet: { run: () => openCheatSheet(app, null) } });
  app.actions.addForProject({
    symbols: { run: openSymbols },
    equation: { run: ({ editor }) => editor.run(editEquation) },
  });
  app.explainProblem = (_workspace, note) => void openCheatSheet(app, note);
}
