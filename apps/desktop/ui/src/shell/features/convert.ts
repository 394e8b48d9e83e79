import { convertService, type ExportFormat } from "@/bridge/convert";
import { pickFile, pickFolder } from "@/bridge/dialogs";
import { failureText } from "@/bridge/failure";
import { projectService } from "@/bridge/project";
import { notices } from "@/kit/notices.svelte";
import { withPreambleInputs } from "@/latex/preamble/inputs";
import type { Session } from "@/session/session.svelte";
import type { ActionId } from "@/settings/actions";
import { IMPORT_PICKERS, importKind, type ImportKind } from "@/panels/convert/importer.svelte";
import type { App } from "../app.svelte";
import { saveBeforeExport } from "../workspace/save-first";
import type { Workspace } from "../workspace/workspace.svelte";

const EXPORTS: Partial<Record<ActionId, ExportFormat>> = {
  "export-docx": "docx",
  "export-markdown": "markdown",
  "export-html": "html",
  "export-epub": "epub",
};

/** The main file as the export dialog reads its layout: with the files its preamble inputs. */
async function layoutText({ project, buffers, sources }: Session, root: string): Promise<string> {
  const text = buffers.text(root) ?? (await projectService.readText(project.dir, root));
  return withPreambleInputs(text, root, (path) => sources.text(path));
}

function openExport({ session, dialogs }: Workspace, format: ExportFormat): Promise<void> {
  const { project } = session;
  const root = project.root;
  if (root === null) return Promise.resolve();
  return dialogs.open(
    () => import("@/panels/convert/ExportDialog.svelte"),
    async () => ({
      dir: project.dir,
      root,
      rootText: await layoutText(session, root),
      projectName: project.name,
      format,
      prepare: () => saveBeforeExport(session),
    }),
  );
}

/** Word and Markdown in, as new projects; Word, Markdown, HTML and EPUB out. */
export default function convert(app: App): void {
  const { actions, dialogs, projects } = app;

  function openImport(source: string, kind: ImportKind): Promise<void> {
    return dialogs.open(
      () => import("@/panels/convert/ImportDialog.svelte"),
      async () => ({
        source,
        kind,
        location: (await projectService.documentsDir()) ?? "",
        pickLocation: () => pickFolder({ title: "Choose where to create the project" }),
        onOpen: (folder: string) => projects.open(folder),
      }),
    );
  }

  async function pickAndImport(kind: ImportKind): Promise<void> {
    const { title, filter } = IMPORT_PICKERS[kind];
    const source = await pickFile({ title, filters: [filter] });
    if (source !== null) await openImport(source, kind);
  }

  /** A file from the start screen reaches the core as a staged copy of its bytes. */
  async function importFile(file: File): Promise<void> {
    const kind = importKind(file.name);
    if (kind === null) {
      notices.show(
        `${file.name} isn't a Word document or a Markdown file. Orvu imports .docx and .md files.`,
      );
      return;
    }
    let staged: string;
    try {
      staged = await convertService.stage(file.name, new Uint8Array(await file.arrayBuffer()));
    } catch (failure) {
      notices.show(`Couldn't read ${file.name}: ${failureText(failure)}`);
      return;
    }
    await openImport(staged, kind);
  }

  app.importDropped = (file) => void importFile(file);

  // The project that an import makes would not open while another one is being opened.
  const noneOpening = () => projects.opening === null;
  actions.add({
    "import-docx": { run: () => pickAndImport("docx"), enabled: noneOpening },
    "import-markdown": { run: () => pickAndImport("markdown"), enabled: noneOpening },
  });
  for (const [id, format] of Object.entries(EXPORTS) as [ActionId, ExportFormat][]) {
    actions.addForProject({
      [id]: {
        run: (workspace: Workspace) => openExport(workspace, format),
        enabled: ({ session }: Workspace) => session.project.root !== null,
      },
    });
  }
}
