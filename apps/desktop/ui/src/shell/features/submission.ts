import type { App } from "../app.svelte";
import { saveBeforeExport } from "../workspace/save-first";
import type { Workspace } from "../workspace/workspace.svelte";

function openSubmission({ session, dialogs }: Workspace): Promise<void> {
  const { project } = session;
  if (project.root === null) return Promise.resolve();
  return dialogs.open(() => import("@/panels/submission/SubmissionDialog.svelte"), {
    dir: project.dir,
    root: project.root,
    projectName: project.name,
    prepare: () => saveBeforeExport(session),
  });
}

/** Source archives for arXiv and journals. */
export default function submission({ actions }: App): void {
  actions.addForProject({
    submission: {
      run: openSubmission,
      enabled: ({ session }) => session.project.root !== null,
      palette: ({ session }) => ({ detail: session.project.root ?? undefined }),
    },
  });
}
