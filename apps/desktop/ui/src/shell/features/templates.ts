import { pickFile, pickFolder } from "@/bridge/dialogs";
import { projectService } from "@/bridge/project";
import { templatesService } from "@/bridge/templates";
import { toolchainService } from "@/bridge/toolchain";
import { readPresetRecord } from "@/latex/presets/record";
import type { Creation } from "@/panels/templates/layout-chooser.svelte";
import type { App } from "../app.svelte";
import type { Workspace } from "../workspace/workspace.svelte";

async function biberWorks(): Promise<boolean> {
  return (await toolchainService.describe().catch(() => null))?.biber ?? false;
}

function creation(app: App, folder: string): Creation {
  return {
    folder,
    templates: templatesService,
    pickKitFolder: () => pickFolder({ title: "Choose the folder from the journal's author kit" }),
    pickPandocTemplate: () =>
      pickFile({
        title: "Pandoc LaTeX template",
        filters: [{ name: "Pandoc LaTeX template", extensions: ["latex", "tex"] }],
      }),
    pickArchive: () =>
      pickFile({
        title: "Template archive",
        filters: [{ name: "Source archive", extensions: ["zip", "tar", "gz", "tgz"] }],
      }),
    pickLocation: (current) =>
      pickFolder({ title: "Choose where to create the project", defaultPath: current }),
    createFromFiles: async (parent, name, files) => {
      const dir = await projectService.create(parent, name, files);
      await app.projects.open(dir);
    },
    openProject: (dir) => app.projects.open(dir),
    installPandoc: () =>
      new Promise<boolean>((resolve) => {
        void app.dialogs.open(() => import("@/panels/convert/PandocDialog.svelte"), {
          onFinished: resolve,
        });
      }),
  };
}

function newProject(app: App): Promise<void> {
  return app.dialogs.open(
    () => import("@/panels/templates/LayoutDialog.svelte"),
    async () => {
      const folder = (await projectService.documentsDir().catch(() => null)) ?? "";
      return { source: "", biber: await biberWorks(), create: creation(app, folder) };
    },
  );
}

/** Applying replaces the whole main file, so its text is read last: a probe of the tools can be slow. */
export function changeLayout({ session, dialogs }: Workspace): Promise<void> {
  const root = session.project.root;
  if (root === null) return Promise.resolve();
  return dialogs.open(
    () => import("@/panels/templates/LayoutDialog.svelte"),
    async () => {
      const biber = await biberWorks();
      const source = await session.buffers.read(root);
      return {
        source,
        bibFiles: session.project.bibFiles,
        biber,
        onApply: (text: string) => {
          void session.buffers.load(root).then(() => session.buffers.edit(root, text));
        },
      };
    },
  );
}

/** New projects from presets, templates and archives; templates from the open project. */
export default function templates(app: App): void {
  app.actions.add({ "new-project": { run: () => newProject(app) } });
  app.actions.addForProject({
    "save-template": {
      run: ({ session, dialogs }) =>
        dialogs.open(() => import("@/panels/templates/SaveTemplateDialog.svelte"), {
          project: session.project.dir,
          projectName: session.project.name,
          templates: templatesService,
        }),
    },
    layout: {
      run: changeLayout,
      enabled: ({ session }) => session.project.root !== null,
      palette: ({ session }) => ({ detail: presetName(session) }),
    },
  });
}

/** The name of the main file's layout preset, when it has one. */
export function presetName({ project, buffers }: Workspace["session"]): string | undefined {
  const text = project.root === null ? undefined : buffers.text(project.root);
  return (text && readPresetRecord(text)?.preset.name) || undefined;
}
