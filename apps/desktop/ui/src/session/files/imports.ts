/** Copies files that were dropped from outside into the project. */
import { failureText } from "@/bridge/failure";
import { filesService } from "@/bridge/files";
import { tell } from "@/kit/questions.svelte";
import type { Session } from "../session.svelte";

/** Answers the paths of the files that arrived. Folders are only named to the user. */
export async function importFiles(
  session: Session,
  folder: string,
  files: readonly File[],
  folderNames: readonly string[],
): Promise<string[]> {
  const copy = (file: File) => filesService.import(session.project.dir, folder, file);
  const imported = await copyEach(session, files, copy, "File not added");
  if (folderNames.length > 0) {
    const verdict = folderNames.length === 1 ? "is a folder." : "are folders.";
    const text = `${folderNames.join(", ")} ${verdict} Drop the files inside it instead.`;
    await tell("Folders aren't copied", text, "info");
  }
  return imported;
}

/** Puts pictures into "figures" beside the main file, and answers the paths of those that arrived. */
export function importFigures(session: Session, files: readonly File[]): Promise<string[]> {
  const { dir, rootFolder } = session.project;
  const copy = (file: File) => filesService.importFigure(dir, `${rootFolder}figures`, file);
  return copyEach(session, files, copy, "Figure not added");
}

async function copyEach(
  session: Session,
  files: readonly File[],
  copy: (file: File) => Promise<string>,
  failureTitle: string,
): Promise<string[]> {
  const copied: string[] = [];
  for (const file of files) {
    try {
      copied.push(await session.outside.holdWhile(() => copy(file)));
    } catch (failure) {
      await tell(failureTitle, `Couldn't add ${file.name}: ${failureText(failure)}`);
    }
  }
  await session.refreshFiles();
  return copied;
}
