import type { Workspace } from "../workspace/workspace.svelte";
import type { PaletteEntry } from "./ranking";

/** The headings of the document, then those of open files that are no part of it. */
export function sectionEntries({ session, editor }: Workspace): PaletteEntry[] {
  const { project, structure, buffers } = session;
  const open = buffers.all.map(({ path }) => path).filter((path) => project.kindOf(path) === "tex");
  const covered = new Set<string>();
  return [project.root, session.active, ...open].flatMap((start) => {
    if (start === null || covered.has(start)) return [];
    const outline = structure.outlineFrom(start);
    const entries = outline.entries.filter(({ path }) => !covered.has(path));
    for (const path of outline.starts.keys()) covered.add(path);
    return entries.map(({ path, line, label }) => ({
      id: `section:${path}:${line}`,
      group: "Sections",
      label,
      detail: path,
      run: () => editor.open(path, line),
    }));
  });
}

export function fileEntries({ session: { project }, editor }: Workspace): PaletteEntry[] {
  return project.paths
    .filter((path) => project.isEditable(path))
    .map((path) => ({
      id: `file:${path}`,
      group: "Files",
      label: path,
      detail: path === project.root ? "root" : undefined,
      run: () => editor.open(path),
    }));
}
