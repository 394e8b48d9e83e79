import { notices } from "@/kit/notices.svelte";
import {
  countReferences,
  referenceContext,
  referenceEdits,
  referenceNotice,
  skipsReferences,
  type Move,
} from "@/latex/references";
import { mapPath } from "@/latex/scan/paths";
import type { Session } from "../session.svelte";

/**
 * Notes how the sources name their files before one moves. Afterwards the answer offers to mend
 * the references that the move broke, if there are any.
 */
export function prepareReferenceUpdate(session: Session): (move: Move) => void {
  const { project, sources, buffers } = session;
  const { root } = project;
  const source = (path: string) => ({ path, text: sources.text(path) ?? "" });
  const context = referenceContext(root === null ? null : source(root), project.paths);
  const files = project.pathsOfKind("tex").map(source);

  return (move) => {
    const counts = skipsReferences(move, root) ? [] : countReferences(files, move, context);
    if (counts.length === 0) return;
    const run = async () => {
      for (const { path } of counts) {
        const now = mapPath(path, move.from, move.to) ?? path;
        await buffers.change(now, (text) => referenceEdits(text, move, context));
      }
    };
    const actions = [{ label: "Update References", run }];
    notices.show(referenceNotice(counts, move.from), { actions });
  };
}
