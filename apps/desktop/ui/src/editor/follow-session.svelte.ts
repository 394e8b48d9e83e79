import { untrack } from "svelte";
import type { BuildProblem } from "@/session/build/problem";
import type { Session } from "@/session/session.svelte";
import { settings } from "@/settings/store.svelte";
import type { ProjectData } from "./context";
import type { Setup } from "./file-states";

export interface Follower {
  showActive(): void;
  configure(setup: Setup): void;
  /** The problems of the active file. */
  showProblems(problems: readonly BuildProblem[]): void;
}

export function currentSetup(session: Session, data = currentData(session)): Setup {
  return {
    mode: settings.current.editorMode,
    root: session.project.root,
    dimParagraphs: settings.current.dimParagraphs,
    readOnly: session.readOnly,
    data,
  };
}

/** Tells `follower` of each change that concerns the editor, until the answer is called. */
export function followSession(session: Session, follower: Follower): () => void {
  return $effect.root(() => {
    const data = $derived(currentData(session));
    $effect(() => {
      const setup = currentSetup(session, data);
      untrack(() => follower.configure(setup));
    });
    $effect(() => {
      if (session.activeBuffer) untrack(follower.showActive);
    });
    $effect(() => {
      const problems = session.active ? session.build.problemsFor(session.active) : [];
      untrack(() => follower.showProblems(problems));
    });
  });
}

function currentData({ project, structure, references }: Session): ProjectData {
  return {
    ...structure.definitions,
    model: structure.model,
    bibliography: references.bibliography,
    citing: references.citing,
    bibFiles: project.bibFiles,
    labels: references.labels,
    citationMarks: references.citationMarks,
  };
}
