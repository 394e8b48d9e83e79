import { call, callForBytes } from "./call";

export type ProjectFileKind = "tex" | "bib" | "style" | "image";

export interface ProjectFile {
  /** Relative to the project, with "/" between its parts. */
  path: string;
  kind: ProjectFileKind;
}

export interface ProjectInfo {
  /** The canonical folder: the `project` argument of every other command. */
  dir: string;
  name: string;
  files: ProjectFile[];
  /** The main file, when one was found. */
  root: string | null;
}

/** A file of a new project. `bytes` counts only when the project is created with `unique`. */
export interface StarterFile {
  path: string;
  contents: string;
  bytes?: number[];
}

export const projectService = {
  open: (path: string) => call<ProjectInfo>("open_project", { path }),
  /** Answers the new folder. With `unique`, a name that is taken gets a number. */
  create: (parent: string, name: string, files: readonly StarterFile[], unique = false) =>
    call<string>("create_project", { parent, name, files, unique }),
  readText: (project: string, path: string) => call<string>("read_text", { project, path }),
  /** Answers where the text went when a link led it out of the project ("~/shared/refs.bib"). */
  writeText: (project: string, path: string, contents: string) =>
    call<string | null>("write_text", { project, path, contents }),
  /** Moves the file, or a link's target, to the Trash and writes `contents` in its place. */
  keepTextOver: (project: string, path: string, contents: string) =>
    call<null>("keep_text_over", { project, path, contents }),
  readFigure: (project: string, path: string) => callForBytes("read_figure", { project, path }),
  /** `file` is relative to the project's build folder. */
  readOutput: (project: string, file: string) => callForBytes("read_output", { project, file }),
  /** Where new projects are proposed. */
  documentsDir: () => call<string | null>("documents_dir"),
};
