import { call } from "./call";
import { listen, type Unlisten } from "./events";

/** Something another program did in the project's folder. */
export interface OutsideChange {
  kind: "created" | "modified" | "removed" | "renamed";
  path: string;
  /** The old path of a rename. */
  from: string | null;
  folder: boolean;
}

export interface ProjectChanges {
  project: string;
  changes: OutsideChange[];
  /** Whether Git's own data changed. */
  repository: boolean;
}

/**
 * Reports outside changes of `project` (its canonical folder) until the answer is called.
 * When the folder cannot be watched, `onFailure` hears why and nothing is reported.
 */
export function watchProject(
  project: string,
  onChanges: (changes: ProjectChanges) => void,
  onFailure: (failure: unknown) => void,
): Unlisten {
  const unlisten = listen<ProjectChanges>("project://changed", (payload) => {
    if (payload.project === project) onChanges(payload);
  });
  const started = call("watch_start", { project }).catch((failure) => {
    unlisten();
    onFailure(failure);
  });
  let stopped = false;
  return () => {
    // Each start is ended by one stop of its own; a second would end someone else's.
    if (stopped) return;
    stopped = true;
    unlisten();
    // Nobody listens any more, so a watch that fails to stop does no harm.
    void Promise.allSettled([started.then(() => call("watch_stop", { project }))]);
  };
}
