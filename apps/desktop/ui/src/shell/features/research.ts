import { ResearchStore } from "@/research/store.svelte";
import ResearchView from "@/research/ResearchView.svelte";
import type { App } from "../app.svelte";
import { view } from "../views/view";
import type { Workspace } from "../workspace/workspace.svelte";

const stores = new WeakMap<Workspace, ResearchStore>();

function storeOf(workspace: Workspace): ResearchStore {
  let store = stores.get(workspace);
  if (!store) {
    store = new ResearchStore({ project: workspace.session.project.dir });
    stores.set(workspace, store);
    const kept = store;
    workspace.beforeClose(() => kept.dispose());
  }
  return store;
}

/** Shows the project's research board in place of the editor, or puts the editor back. */
function toggleResearch(workspace: Workspace): void {
  if (workspace.cover?.component === ResearchView) {
    void storeOf(workspace).flush();
    workspace.showEditor();
    return;
  }
  workspace.cover = view(ResearchView, {
    store: storeOf(workspace),
    title: workspace.session.project.name,
  });
}

export default function research({ actions }: App): void {
  actions.addForProject({
    research: {
      run: toggleResearch,
      checked: (workspace) => workspace.cover?.component === ResearchView,
    },
  });
}
