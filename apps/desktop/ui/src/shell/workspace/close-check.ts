import { count } from "@/kit/format";
import { ask, tell } from "@/kit/questions.svelte";
import type { Session } from "@/session/session.svelte";
import { settings } from "@/settings/store.svelte";

export function reportSaveFailure({ saver }: Session): Promise<void> {
  const reason = saver.error?.message ?? "the files couldn't be written.";
  return tell("Save failed", `Couldn't save: ${reason}`);
}

async function saveEverything(session: Session): Promise<boolean> {
  const { buffers, saver } = session;
  // Only a save finds out for certain which files are gone.
  await saver.save();
  for (const path of buffers.missing) saver.keepMissing(path);
  await saver.flush();
  if (buffers.conflicts.length > 0) return false;
  if (buffers.dirtyPaths.length === 0) return true;
  await reportSaveFailure(session);
  return false;
}

/** True when nothing is unsaved any more, or the user has chosen to give it up. */
export async function settleUnsavedFiles(session: Session): Promise<boolean> {
  const { buffers } = session;
  await (settings.current.autosave ? session.saver : session.history).flush();
  // The conflict dialog is up, and has to be answered first.
  if (buffers.conflicts.length > 0) return false;
  const unsaved = buffers.dirtyPaths.length;
  if (unsaved === 0) return true;
  const answer = await ask({
    title: "Save before closing?",
    text: `${count(unsaved, "file has", "files have")} unsaved changes.`,
    kind: "warning",
    buttons: ["Save", "Don't Save", "Cancel"],
  });
  return answer === "Save" ? saveEverything(session) : answer === "Don't Save";
}
