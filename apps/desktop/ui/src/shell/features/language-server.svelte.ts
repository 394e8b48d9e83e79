import { languageServerService } from "@/bridge/language-server";
import { goToDefinition } from "@/editor/source/definition";
import { notices } from "@/kit/notices.svelte";
import { ProjectServer, type ServerEnding } from "@/session/language-server/project-server";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

const ENDINGS: Record<ServerEnding, string> = {
  restarted: "The language server stopped, so Orvu started it again.",
  "given up":
    "The language server keeps stopping, so completion offers Orvu's own suggestions " +
    "until the project is opened again.",
};

function startServer(workspace: Workspace): void {
  const { session } = workspace;
  const server = new ProjectServer(session.buffers, (ending) => notices.hint(ENDINGS[ending]));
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
