import type { Session } from "@/session/session.svelte";

/**
 * Saves every open file, also with autosave off, so that a conversion or package made from disk
 * holds what the editor and the preview show. Throws when a file stays unsaved.
 */
export async function saveBeforeExport({ saver, buffers }: Session): Promise<void> {
  await saver.save();
  if (buffers.dirtyPaths.length > 0) {
    throw new Error(
      "Orvu couldn't save your changes, so the export would miss them. Save, then try again.",
    );
  }
}
