import { listen, type Unlisten } from "@/bridge/events";
import type { ProjectChanges } from "@/bridge/watch";

const inResearch = (path: string | null) => path !== null && /^research\//.test(path);

/** Calls `changed` when another program (a Git pull, say) changes the project's research folder. */
export function onResearchChanged(project: string, changed: () => void): Unlisten {
  return listen<ProjectChanges>("project://changed", (change) => {
    if (
      change.project === project &&
      change.changes.some(({ path, from }) => inResearch(path) || inResearch(from))
    ) {
      changed();
    }
  });
}
