import { untrack } from "svelte";
import type { BuildProblem } from "@/session/build/problem";
import type { Session } from "@/session/session.svelte";
import { sameValue } from "@/kit/same-value";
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
  let shown: ProjectData | undefined;
  return $effect.root(() => {
    const data = $derived((shown = steady(shown, currentData(session))));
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

/**
 * `data`, or `before` when they hold the same. What the session works out after a pause or a
 * build is mostly what it had: handing the editor a new copy would draw every block again, and
 * the first key typed after the pause would wait for it.
 */
function steady(before: ProjectData | undefined, data: ProjectData): ProjectData {
  if (!before) return data;
  const keys = Object.keys(data) as (keyof ProjectData)[];
  const same = keys.every((key) =>
    key === "model" ? sameModel(before, data) : sameValue(before[key], data[key]),
  );
  return same ? before : data;
}

/** A model's `title` expands with the definitions, so it is the same when they are. */
function sameModel(before: ProjectData, data: ProjectData): boolean {
  if (!before.model || !data.model) return before.model === data.model;
  const { title: _before, ...kept } = before.model;
  const { title: _now, ...made } = data.model;
  return before.definitions === data.definitions && sameValue(kept, made);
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
