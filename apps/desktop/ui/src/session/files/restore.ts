/** Brings an earlier version of a file back. */
import { isNotFound } from "@/bridge/failure";
import { projectService } from "@/bridge/project";
import { withoutExtension } from "@/latex/scan/paths";
import type { Buffer } from "../buffer.svelte";
import type { Session } from "../session.svelte";

/** Bounds the search in a folder where no file can be read. */
const MOST_COPIES = 1000;

/** Replaces the edited text once the history holds it; rejects and changes nothing otherwise. */
export async function restoreVersion(
  session: Session,
  buffer: Buffer,
  text: string,
): Promise<void> {
  // A file removed by another program is closed meanwhile, and an edit would reach nothing.
  const stillOpen = () => {
    if (session.buffers.get(buffer.path) !== buffer) throw new Error(`${buffer.path} was closed.`);
  };
  stillOpen();
  session.history.settle(buffer);
  await session.history.snapshot(buffer, buffer.current, "restore");
  stillOpen();
  session.buffers.edit(buffer.path, text);
}

/** Writes `contents` beside the file under a name that is free, and answers that path. */
export function writeCopy(session: Session, path: string, contents: string): Promise<string> {
  return session.changeDisk(async () => {
    const copy = await freeCopyName(session, path);
    await projectService.writeText(session.project.dir, copy, contents);
    await session.refreshFiles();
    return copy;
  });
}

async function freeCopyName({ project, buffers }: Session, path: string): Promise<string> {
  const stem = withoutExtension(path);
  for (let copy = 1; copy <= MOST_COPIES; copy++) {
    const name = `${stem} (restored${copy > 1 ? ` ${copy}` : ""})${path.slice(stem.length)}`;
    if (project.kindOf(name)) continue;
    if (await buffers.read(name).then(() => false, isNotFound)) return name;
  }
  throw new Error(`No name is free beside ${path}.`);
}
