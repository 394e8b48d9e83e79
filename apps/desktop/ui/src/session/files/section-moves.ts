/** Moves a section out into a file of its own, and an included file back in. */
import { failureText } from "@/bridge/failure";
import { filesService } from "@/bridge/files";
import { projectService } from "@/bridge/project";
import { notices } from "@/kit/notices.svelte";
import { tell } from "@/kit/questions.svelte";
import { planSectionMove, sectionAt } from "@/latex/outline/extract-section";
import { scanFile } from "@/latex/outline/file-scan";
import { resolveInclude } from "@/latex/outline/include-target";
import { includeAt, inlineInclude } from "@/latex/outline/inline-file";
import type { Place } from "@/latex/outline/outline";
import type { Session } from "../session.svelte";
import { trashEntry } from "./operations";

type Open = (path: string, line: number) => Promise<void>;

/** The section leaves its file only once the new file holds exactly its text. */
export async function extractSection(session: Session, place: Place, open: Open): Promise<void> {
  const { project, buffers } = session;
  const source = await buffers.load(place.path);
  const section = sectionAt(source.current, place.line);
  if (!section) return notices.hint("Put the cursor in a section to move it to its own file.");
  const { heading } = section;
  const { path, command } = planSectionMove(heading, source.path, project.root, project.paths);

  const write = async (): Promise<void> => {
    const text = source.current;
    const now = sectionAt(text, heading.line);
    if (now?.heading.title !== heading.title || now.heading.command !== heading.command) {
      throw new Error(
        `The file changed while ${path} was being written. The section stays where it is.`,
      );
    }
    const contents = source.encode(`${text.slice(now.from, now.to)}\n`);
    await projectService.writeText(project.dir, path, contents);
    if (source.current !== text) return write();
    buffers.apply(source, [{ from: now.from, to: now.to, insert: command }]);
  };

  try {
    await session.changeDisk(() =>
      filesService
        .create(project.dir, path, false)
        .then(write)
        .finally(() => session.refreshFiles()),
    );
  } catch (failure) {
    return tell("Couldn't move the section", failureText(failure));
  }
  await buffers.load(path);
  await open(source.path, heading.line);
  notices.show(`Moved to ${path}`, { actions: [{ label: "Open", run: () => open(path, 1) }] });
}

export async function inlineFile(session: Session, place: Place): Promise<void> {
  const { project, buffers } = session;
  const source = await buffers.load(place.path);
  const target = includeAt(source.current, place.line)?.target;
  const path = target && (resolveInclude(target, project.root) ?? target);
  if (path && !project.isEditable(path))
    return notices.hint(`${path} isn't a file in this project.`);
  const included = path ? await buffers.read(path) : "";

  // Looked up again, since the text may have changed during the reading.
  const include = includeAt(source.current, place.line);
  if (!path || include?.target !== target) {
    return notices.hint("Put the cursor on an \\input or \\include line to inline that file.");
  }
  buffers.apply(source, [inlineInclude(source.current, include, included)]);
  const trash = { label: "Move to Trash", run: () => trashEntry(session, path) };
  notices.show(`Inlined ${path}`, {
    actions: isIncluded(session, path) ? [] : [trash],
    detail:
      include.command === "include" ? "The page break that \\include added is gone." : undefined,
  });
}

function isIncluded({ project, sources }: Session, path: string): boolean {
  return project
    .pathsOfKind("tex")
    .flatMap((file) => scanFile(sources.text(file) ?? "").includes)
    .some(({ target }) => resolveInclude(target, project.root) === path);
}
