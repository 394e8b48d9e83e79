import type { Session } from "@/session/session.svelte";

/** Writes a file that has disappeared from disk again, from its text in the editor. */
export async function keepMissingFile(session: Session, path: string): Promise<void> {
  session.saver.keepMissing(path);
  await session.saver.save();
  await session.refreshFiles();
}
