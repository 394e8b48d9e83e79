import { languageServerService } from "@/bridge/language-server";
import { goToDefinition } from "@/editor/source/definition";
import { ProjectServer } from "@/session/language-server/project-server";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

function startServer(workspace: Workspace): void {
  const { session } = workspace;
  const server = new ProjectServer(session.buffers);
  workspace.languageServer = server;
  void server.start(languageServerService, session.project.dir, session.project.name);
  $effect(() => () => void server.stop());
}

/** Completion and definitions from the language server beside the program, when there is one. */
export default function languageServer({ actions, projects }: App): void {
  projects.onOpen(startServer);
  actions.addForProject({
    definition: { run: ({ editor }) => editor.run(goToDefinition) },
  });
}
