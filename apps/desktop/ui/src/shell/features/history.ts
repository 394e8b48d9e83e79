import ConflictDialog from "@/panels/history/ConflictDialog.svelte";
import type { App } from "../app.svelte";
import { view } from "../views/view";
import type { Workspace } from "../workspace/workspace.svelte";

async function showHistory({ session, editor, dialogs }: Workspace): Promise<void> {
  const buffer = session.activeBuffer;
  if (!buffer) return;
  await dialogs.open(() => import("@/panels/history/HistoryDialog.svelte"), {
    session,
    buffer,
    onCopied: (path) => void editor.open(path),
  });
}

export default function history({ actions, slots }: App): void {
  actions.addForProject({
    history: {
      run: showHistory,
      palette: ({ session }) => ({ detail: session.active ?? undefined }),
    },
  });
  slots.overlays.push(({ projects }) => {
    const session = projects.shown?.session;
    const path = session?.buffers.conflicts.at(0);
    return session && path ? view(ConflictDialog, { path, disk: session.disk }) : null;
  });
}
