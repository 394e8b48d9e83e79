import { call } from "./call";

export type TemplateKind = "class" | "project" | "pandoc";

export interface TemplateInfo {
  id: string;
  name: string;
  description: string;
  kind: TemplateKind;
  className: string | null;
  /** The options that the class declares, for a template made from a journal's kit. */
  classOptions: string[];
  bibliographyStyle: string | null;
  /** Relative to the template, with "/" between folders. */
  files: string[];
  createdAt: string;
}

/** What a Pandoc template fills in. */
export interface TemplateMeta {
  title: string;
  authors: string[];
  date: string;
}

/** A file that the new project gets on top of the template's own. */
export interface TemplateFile {
  path: string;
  contents: string;
}

export const templatesService = {
  list: () => call<TemplateInfo[]>("templates_list"),
  rename: (id: string, name: string, description: string) =>
    call<TemplateInfo>("templates_rename", { id, name, description }),
  remove: (id: string) => call<null>("templates_remove", { id }),
  saveProject: (project: string, name: string, description: string) =>
    call<TemplateInfo>("templates_save_project", { project, name, description }),
  /** A kit folder, or its files. */
  importClass: (paths: string[]) => call<TemplateInfo>("templates_import_class", { paths }),
  importPandoc: (path: string) => call<TemplateInfo>("templates_import_pandoc", { path }),
  /** Answers the new project's folder. */
  createProject: (
    id: string,
    parent: string,
    name: string,
    meta: TemplateMeta,
    files: readonly TemplateFile[],
  ) => call<string>("templates_create_project", { id, parent, name, meta, files }),
  /** Answers the new project's folder. */
  createFromArchive: (archive: string, parent: string, name: string) =>
    call<string>("templates_create_project_from_archive", { archive, parent, name }),
};

export type TemplatesService = typeof templatesService;
