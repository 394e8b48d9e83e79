import { call, callForBytes, callWithBytes } from "./call";
import type { ProjectFile } from "./project";

export interface FileTreeEntry {
  path: string;
  folder: boolean;
}

/** Commands that make or move a file answer its project-relative path. */
export const filesService = {
  /** The files a build may use. */
  list: (project: string) => call<ProjectFile[]>("files_list", { project }),
  /** Every visible file and folder. */
  tree: (project: string) => call<FileTreeEntry[]>("files_tree", { project }),
  /** The bytes of a picture or PDF. */
  read: (project: string, path: string) => callForBytes("files_read", { project, path }),
  /** Makes the folders above `path` as well; fails when something exists there. */
  create: (project: string, path: string, folder: boolean) =>
    call<string>("files_create", { project, path, folder }),
  rename: (project: string, from: string, to: string) =>
    call<string>("files_rename", { project, from, to }),
  trash: (project: string, path: string) => call("files_trash", { project, path }),
  /** Shows the file in the system's file manager. */
  reveal: (project: string, path: string) => call("files_reveal", { project, path }),
  import: (project: string, folder: string, file: File) =>
    copyInto("files_import", project, folder, file),
  /** Like `import`, but takes images only and gives them a name that LaTeX accepts. */
  importFigure: (project: string, folder: string, file: File) =>
    copyInto("files_import_figure", project, folder, file),
};

async function copyInto(command: string, project: string, folder: string, file: File) {
  return callWithBytes<string>(command, new Uint8Array(await file.arrayBuffer()), {
    "x-orvu-project": project,
    "x-orvu-folder": folder,
    "x-orvu-name": file.name,
  });
}
