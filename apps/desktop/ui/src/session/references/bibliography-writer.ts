/** The one way that references get into a `.bib` file. */
import { failureText, isNotFound } from "@/bridge/failure";
import { projectService } from "@/bridge/project";
import { count } from "@/kit/format";
import { notices } from "@/kit/notices.svelte";
import { appendEntry, prepareEntry, type PreparedEntry } from "@/latex/bibtex/adding";
import { readBibEntries } from "@/latex/bibtex/entries";
import { bibliographyCommand } from "@/latex/presets/bibliography-command";
import { relativePath } from "@/latex/scan/paths";
import { changedToNotText, readingText } from "../not-text";
import type { Session } from "../session.svelte";

/** The project's first `.bib` file, or the one to create beside the main file. */
export function defaultBibliography({ project }: Session): string {
  return project.pathsOfKind("bib").at(0) ?? `${project.rootFolder}refs.bib`;
}

/**
 * Gives the file the text that `rewrite` makes of its current one. Only a file that does not exist
 * counts as empty; one that cannot be read rejects, and stays as it is.
 */
export function writeBibliography(
  session: Session,
  path: string,
  rewrite: (bib: string) => string,
): Promise<void> {
  const { project, buffers } = session;
  // Queued, so that of two additions to a new file the second finds the first.
  return session.changeDisk(async () => {
    const buffer = await readingText(path, () => buffers.load(path)).catch((failure: unknown) => {
      if (!isNotFound(failure)) throw failure;
    });
    if (buffer?.notText) throw new Error(changedToNotText(path));
    if (buffer) {
      buffers.edit(buffer.path, rewrite(buffer.current));
      return session.sources.refresh();
    }
    const bib = rewrite("");
    if (bib) await projectService.writeText(project.dir, path, bib);
    await session.refreshFiles();
  });
}

/** Appends one BibTeX entry, tidied and under a free key. Null when the text holds no entry. */
export async function addReference(
  session: Session,
  entryText: string,
  path = defaultBibliography(session),
): Promise<PreparedEntry | null> {
  let prepared: PreparedEntry | null = null;
  await writeBibliography(session, path, (bib) => {
    prepared = prepareEntry(entryText, bib);
    return prepared ? appendEntry(bib, prepared.text) : bib;
  });
  return prepared;
}

/**
 * Moves BibTeX entries that stood in the document into the bibliography file, keys unchanged.
 * Answers the command that prints the list in their place, or null when nothing could be written.
 */
export async function moveReferences(
  session: Session,
  entries: readonly string[],
): Promise<string | null> {
  const target = defaultBibliography(session);
  let present = 0;
  const append = (bib: string, entry: string) => {
    if (!holdsEntry(bib, entry)) return appendEntry(bib, entry);
    present++;
    return bib;
  };
  try {
    await writeBibliography(session, target, (bib) => entries.reduce(append, bib));
  } catch (failure) {
    notices.hint(`Couldn't write ${target}: ${failureText(failure)}`);
    return null;
  }
  const known = present > 0 ? `. ${count(present, "was", "were")} already there` : "";
  notices.show(`Moved ${count(entries.length - present, "reference")} to ${target}${known}.`);
  const file = relativePath(session.project.rootFolder, target);
  return bibliographyCommand(session.rootText ?? "", file);
}

function holdsEntry(bib: string, entryText: string): boolean {
  const [entry] = readBibEntries(entryText).values();
  return [...readBibEntries(bib).values()].some(
    ({ key, doi }) => key === entry?.key || (doi !== null && doi === entry?.doi),
  );
}
