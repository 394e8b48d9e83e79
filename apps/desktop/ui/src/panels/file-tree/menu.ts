import { copyText } from "@/bridge/app";
import { failureText } from "@/bridge/failure";
import type { RunnableEntry } from "@/kit/menu/entries";
import { notices } from "@/kit/notices.svelte";
import { REVEAL_LABEL as REVEAL } from "@/kit/reveal";
import { tell } from "@/kit/questions.svelte";
import { isRootCandidate } from "@/session/files/operations";
import { hasQuickLook, includeCommand, kindOf } from "./file-kinds";
import type { FileTree } from "./file-tree.svelte";
import { folderAt, type ItemRow } from "./rows";

export function creationActions(tree: FileTree, folder: string): RunnableEntry[] {
  return [
    { id: "new-file", label: "New file...", run: () => tree.startCreating("file", folder) },
    { id: "new-folder", label: "New folder...", run: () => tree.startCreating("folder", folder) },
  ];
}

/** The context menu of a row. */
export async function rowActions(tree: FileTree, row: ItemRow): Promise<RunnableEntry[]> {
  const { path } = row;
  const groups: RunnableEntry[][] = [
    row.folder ? [] : [{ id: "open", label: openLabel(tree, path), run: () => tree.activate(row) }],
    creationActions(tree, folderAt(row)),
    [
      { id: "rename", label: "Rename...", keys: "F2", run: () => tree.startRenaming(row) },
      { id: "reveal", label: REVEAL, run: () => tree.reveal(path) },
    ],
    copyActions(tree, row),
    await rootActions(tree, row),
    [{ id: "trash", label: "Move to Trash", keys: "Ctrl+Del", run: () => tree.trash(row) }],
  ];
  return groups.flatMap((group) =>
    group.map((action, index) => ({ ...action, separated: index === 0 })),
  );
}

function openLabel({ session }: FileTree, path: string): string {
  if (session.project.isEditable(path)) return "Open";
  return hasQuickLook(path) ? "Quick Look" : REVEAL;
}

function copyActions({ session, paths }: FileTree, { path, folder }: ItemRow): RunnableEntry[] {
  const actions = [{ id: "copy-path", label: "Copy path", run: () => copy(path) }];
  const command = folder ? null : includeCommand(path, session.project.rootFolder, paths);
  if (!command) return actions;
  const label = `Copy as ${command.name}`;
  return [...actions, { id: "copy-command", label, run: () => copy(command.text) }];
}

async function rootActions({ session }: FileTree, { path }: ItemRow): Promise<RunnableEntry[]> {
  const { project } = session;
  const eligible = kindOf(path) === "tex" && project.isEditable(path) && path !== project.root;
  if (!eligible || !(await isRootCandidate(session, path))) return [];
  const run = async () => {
    await session.setRoot(path);
    notices.hint(`${path} is the root file now.`);
  };
  return [{ id: "set-root", label: "Set as root file", run }];
}

function copy(text: string): Promise<void> {
  return copyText(text).then(
    () => notices.hint(`Copied ${text}`),
    (failure) => tell("Couldn't copy", failureText(failure)),
  );
}
