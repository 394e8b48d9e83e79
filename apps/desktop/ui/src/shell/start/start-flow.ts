import { startupProject } from "@/bridge/app";
import { benchmarkService } from "@/bridge/benchmark";
import { recentProjects } from "@/settings/recent-projects.svelte";
import { settings } from "@/settings/store.svelte";
import type { App } from "../app.svelte";
import { GUIDE_NAME, openFreshGuide } from "../guide/open-guide";

/** Decides what the window starts with. `onOpening` hears the project's name or folder. */
export async function runStartFlow(app: App, onOpening: (name: string) => void): Promise<void> {
  app.purpose = (await benchmarkService.request()) === null ? "writing" : "benchmark";
  if (app.purpose === "benchmark") return;

  const last = settings.current.reopenLastProject ? recentProjects.folders.at(0) : undefined;
  const folder = (await startupProject()) ?? last;
  if (folder !== undefined) {
    onOpening(folder);
    await app.projects.open(folder);
  } else if (!settings.current.guideOffered) {
    settings.update("guideOffered", true);
    onOpening(GUIDE_NAME);
    await openFreshGuide(app.projects);
  }
}
