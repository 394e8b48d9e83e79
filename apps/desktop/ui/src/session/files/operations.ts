/** What the user does to the project's files. Each operation leaves the session up to date. */
import { failureText } from "@/bridge/failure";
import { filesService } from "@/bridge/files";
import { confirmAction, tell } from "@/kit/questions.svelte";
import { stripComments } from "@/latex/scan/comments";
import { isInside, mapPath } from "@/latex/scan/paths";
import type { Session } from "../session.svelte";
import { prepareReferenceUpdate } from "./reference-update";

/** Makes an empty file or folder and shows it if it is editable. Rejects with the reason. */
export async function createEntry(
  session: Session,
  path: string,
  folder: boolean,
): Promise<string> {
  const { project } = session;
  const created = await session.changeDisk(async () => {
    const created = await filesService.create(project.dir, path, folder);
    await session.refreshFiles();
    return created;
  });
  if (project.isEditable(created)) await session.select(created);
  return created;
}

/** Renames or moves a file or folder and answers its new path. Rejects with the reason. */
export async function moveEntry(session: Session, from: string, to: string): Promise<string> {
  const { project, buffers } = session;
  // A missing file's buffer may hold the only copy of its text.
  const occupant = buffers.missing.find((path) => isInside(path, to));
  if (occupant) throw new Error(`${occupant} is still open. Keep or close it first.`);
  await session.saver.autosaveNow();
  const offerReferenceUpdate = prepareReferenceUpdate(session);
  const moved = await session.changeDisk(async () => {
    const moved = await filesService.rename(project.dir, from, to);
    for (const buffer of buffers.all) {
      const path = mapPath(buffer.path, from, moved);
      if (path !== null) buffers.move(buffer, path);
    }
    project.moved(from, moved);
    await session.refreshFiles();
    return moved;
  });
  offerReferenceUpdate({ from, to: moved });
  return moved;
}

/** Moves a file or folder to the Trash with its unsaved edits. Answers whether it went. */
export async function trashEntry(session: Session, path: string): Promise<boolean> {
  const warning = trashWarning(session, path);
  if (warning) {
    const question = `${path} ${warning}. You can get it back from the Trash.`;
    if (!(await confirmAction("Move to Trash?", question, "Move to Trash"))) return false;
  }
  const open = session.buffers.all.filter((buffer) => isInside(buffer.path, path));
  try {
    await session.saver.saveOnly(open);
    await session.changeDisk(async () => {
      const unsaved = open.find((buffer) => buffer.dirty);
      if (unsaved) throw new Error(`The changes in ${unsaved.path} couldn't be saved first.`);
      await filesService.trash(session.project.dir, path);
      await session.project.relist();
      await session.close(...open.map((buffer) => buffer.path));
      await session.sources.refresh();
    });
    return true;
  } catch (failure) {
    await tell("Couldn't move to Trash", failureText(failure));
    return false;
  }
}

function trashWarning({ project, buffers }: Session, path: string): string | null {
  if (project.root === path) return "is the root file of this project";
  if (isInside(project.root ?? "", path)) return "holds the root file of this project";
  if (buffers.isDirty(path)) return "has unsaved changes";
  const holdsEdits = buffers.dirtyPaths.some((dirty) => isInside(dirty, path));
  return holdsEdits ? "holds files with unsaved changes" : null;
}

/** Whether the file could be the main file. One that cannot be read could not. */
export async function isRootCandidate(session: Session, path: string): Promise<boolean> {
  const text = await session.buffers.read(path).catch(() => "");
  return /^\s*\\documentclass/m.test(stripComments(text));
}
