import { failureText } from "@/bridge/failure";
import { projectService } from "@/bridge/project";
import { notices } from "@/kit/notices.svelte";
import { withoutTrailingSlash } from "@/kit/paths";
import { ask } from "@/kit/questions.svelte";
import { settings } from "@/settings/store.svelte";
import type { Projects } from "../projects.svelte";
import { fingerprint } from "./fingerprint";

export const GUIDE_NAME = "Orvu Guide";

type Opener = Pick<Projects, "shown" | "open" | "report">;

const loadGuide = () => import("./guide-files");

async function stateOfCopy(copy: { dir: string; fingerprint: string }) {
  const { GUIDE_TEXTS } = await loadGuide();
  const reads = await Promise.allSettled(
    GUIDE_TEXTS.map(async ({ path }) => ({
      path,
      contents: await projectService.readText(copy.dir, path),
    })),
  );
  const found = reads.flatMap((read) => (read.status === "fulfilled" ? [read.value] : []));
  if (found.length === 0) return "missing";
  return fingerprint(found) === copy.fingerprint ? "unchanged" : "changed";
}

/** Makes a new copy of the guide in the documents folder and opens it. */
export async function openFreshGuide(projects: Opener): Promise<void> {
  try {
    const parent = await projectService.documentsDir();
    if (parent === null) throw new Error("There is no folder to put it in.");
    const { GUIDE_TEXTS, GUIDE_PICTURES } = await loadGuide();
    const files = [...GUIDE_TEXTS, ...GUIDE_PICTURES];
    const dir = await projectService.create(parent, GUIDE_NAME, files, true);
    settings.update("guide", { dir, fingerprint: fingerprint(GUIDE_TEXTS) });
    await projects.open(dir);
  } catch (failure) {
    projects.report(`Couldn't create the guide: ${failureText(failure)}`);
  }
}

/** Opens the user's copy of the guide, and asks first when they have changed it. */
export async function openGuide(projects: Opener): Promise<void> {
  const copy = settings.current.guide;
  if (!copy) return openFreshGuide(projects);

  const workspace = projects.shown;
  if (workspace?.session.project.dir === withoutTrailingSlash(copy.dir)) {
    workspace.layout.closeFloating();
    workspace.showEditor();
    workspace.editor.focus();
    return notices.hint("The Orvu Guide is already open.");
  }

  const state = await stateOfCopy(copy);
  if (state === "missing") return openFreshGuide(projects);
  if (state === "unchanged") return projects.open(copy.dir);
  const answer = await ask({
    title: "Open Orvu Guide",
    text: "You've changed your copy of the guide. Open it as it is, or create a fresh copy next to it.",
    buttons: ["Open Your Copy", "Create a Fresh Copy", "Cancel"],
  });
  if (answer === "Open Your Copy") await projects.open(copy.dir);
  else if (answer === "Create a Fresh Copy") await openFreshGuide(projects);
}
