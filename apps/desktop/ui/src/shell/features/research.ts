import { windowLabel } from "@/bridge/window";
import { researchWindowService } from "@/bridge/research-window";
import { notices } from "@/kit/notices.svelte";
import { ResearchStore } from "@/research/store.svelte";
import ResearchView from "@/research/ResearchView.svelte";
import type { App } from "../app.svelte";
import { view } from "../views/view";
import type { Workspace } from "../workspace/workspace.svelte";

interface Research {
  store: ResearchStore;
  /** The board is in the research window. */
  poppedOut: boolean;
}

const spaces = new WeakMap<Workspace, Research>();

function researchOf(workspace: Workspace): Research {
  let research = spaces.get(workspace);
  if (research) return research;
  const project = workspace.session.project.dir;
  const store = new ResearchStore({
    project,
    report: (what) => void researchWindowService.changed({ project, origin: windowLabel(), what }),
    saveFailed: (message, error) => notices.show(message, { detail: String(error) }),
  });
  research = { store, poppedOut: false };
  const kept = research;
  spaces.set(workspace, research);
  workspace.beforeClose(async () => {
    await store.dispose();
    if (kept.poppedOut) await researchWindowService.close();
  });
  workspace.own(() => {
    const stopChanged = researchWindowService.onChanged((change) => {
      if (change.origin !== windowLabel() && change.project === project) store.scheduleReload();
    });
    const stopReturned = researchWindowService.onReturned(() => {
      if (!kept.poppedOut) return;
      kept.poppedOut = false;
      void store.load();
      show(workspace);
    });
    return () => {
      stopChanged();
      stopReturned();
    };
  });
  return research;
}

function show(workspace: Workspace): void {
  const research = researchOf(workspace);
  workspace.cover = view(ResearchView, {
    store: research.store,
    title: workspace.session.project.name,
    windowLabel: "Open in its own window",
    onWindow: () => void popOut(workspace),
  });
}

async function popOut(workspace: Workspace): Promise<void> {
  const research = researchOf(workspace);
  await research.store.flush();
  try {
    await researchWindowService.popOut(
      workspace.session.project.dir,
      workspace.session.project.name,
      research.store.library ? "library" : "project",
    );
    research.poppedOut = true;
    workspace.showEditor();
  } catch (error) {
    notices.show("Couldn't open the research window", { detail: String(error) });
  }
}

/** Shows the project's research board in place of the editor, or puts the editor back. */
function toggleResearch(workspace: Workspace): void {
  const research = researchOf(workspace);
  if (research.poppedOut) {
    researchWindowService
      .popOut(workspace.session.project.dir, workspace.session.project.name, "project")
      .catch((error: unknown) =>
        notices.show("Couldn't show the research window", { detail: String(error) }),
      );
    return;
  }
  if (workspace.cover?.component === ResearchView) {
    void research.store.flush();
    workspace.showEditor();
    return;
  }
  show(workspace);
}

export default function research({ actions }: App): void {
  actions.addForProject({
    research: {
      run: toggleResearch,
      checked: (workspace) => workspace.cover?.component === ResearchView,
    },
  });
}
