import { findNext, findPrevious, openFind, openReplace } from "@/editor/source/find/panel";
import { confirmAction } from "@/kit/questions.svelte";
import { editsFor, isSearchedFile, replaceQuestion, type FilePlan } from "@/latex/project-search";
import type { SearchSpec } from "@/latex/search";
import type { App } from "../app.svelte";
import { perProject, type Workspace } from "../workspace/workspace.svelte";

/** Raised to give the open project search the focus again. */
class FocusRequest {
  token = $state(0);
}

const searchFocus = perProject(() => new FocusRequest());

/** The replaces under way in a project, which its close waits for. */
const replaces = perProject((workspace) => {
  const running = { done: Promise.resolve<unknown>(undefined) };
  // Its edits then belong to the files that the close saves or asks about.
  workspace.beforeClose(() => running.done);
  return running;
});

/** Replaces in every file of the plan once the user agrees. */
export async function replaceInProject(
  workspace: Workspace,
  spec: SearchSpec,
  plan: readonly FilePlan[],
): Promise<void> {
  const question = `${replaceQuestion(plan)} You can undo the change in each file.`;
  if (!(await confirmAction("Replace in project", question, "Replace"))) return;
  const running = replaces(workspace);
  const replacing = replaceFiles(workspace, spec, plan);
  // One begun from a search panel opened anew may run beside one not ended yet.
  running.done = Promise.allSettled([running.done, replacing]);
  await replacing;
}

async function replaceFiles(
  { session, editor }: Workspace,
  spec: SearchSpec,
  plan: readonly FilePlan[],
): Promise<void> {
  for (const file of plan) {
    if (session.readOnly) return;
    let text: string;
    try {
      text = (await session.buffers.load(file.path)).current;
    } catch {
      // The file went away since the search: there is nothing left to replace in it.
      continue;
    }
    // Only a close that began before this replace doesn't wait for it, and may have settled the
    // files meanwhile.
    if (session.readOnly) return;
    const edits = editsFor(file, text, spec);
    if (edits.length > 0) await editor.applyEdits(file.path, edits);
  }
}

function openProjectSearch(workspace: Workspace): Promise<void> | void {
  const { layout, session, editor } = workspace;
  const focus = searchFocus(workspace);
  if (layout.panel.id === "project-search") {
    focus.token++;
    return;
  }
  return layout.panel.show(
    "project-search",
    () => import("@/panels/project-search/ProjectSearch.svelte"),
    {
      get focusToken() {
        return focus.token;
      },
      paths: () => session.project.files.map(({ path }) => path).filter(isSearchedFile),
      open: () => new Map(session.buffers.all.map((buffer) => [buffer.path, buffer.current])),
      read: async (path) => (await session.buffers.readDisk(path)).text,
      onOpenHit: (hit) => void editor.openRange(hit.path, hit.from, hit.to),
      onReplace: (spec, plan) => replaceInProject(workspace, spec, plan),
    },
  );
}

/** Searches the PDF when its pages have the focus, else the editor's file. */
function findInFocus({ editor, preview }: Workspace): boolean {
  if (!preview?.hasFocus()) return editor.run((view) => openFind(view));
  preview.openSearch();
  return true;
}

/** Find and replace in the focused file, and across the project. */
export default function find({ actions }: App): void {
  actions.addForProject({
    find: { run: findInFocus },
    "find-next": { run: ({ editor }) => editor.run(findNext) },
    "find-previous": { run: ({ editor }) => editor.run(findPrevious) },
    replace: { run: ({ editor }) => editor.run(openReplace) },
    "project-search": { run: openProjectSearch },
  });
}
