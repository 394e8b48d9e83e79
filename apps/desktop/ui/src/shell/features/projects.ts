import { onQuitRequested } from "@/bridge/app";
import { onCloseRequested } from "@/bridge/window";
import { fileName, shortenHome } from "@/kit/paths";
import { recentProjects } from "@/settings/recent-projects.svelte";
import { onMount } from "svelte";
import type { App } from "../app.svelte";

export default function projects({ actions, palette, projects }: App): void {
  onMount(() => onQuitRequested(() => void projects.quit()));
  onMount(() => onCloseRequested(() => projects.mayLeave()));

  actions.add({ "open-folder": { run: () => projects.open() } });
  actions.addForProject({ "close-project": { run: () => projects.close() } });

  palette.push({
    place: "last",
    entries: ({ session }) =>
      recentProjects.folders
        .filter((folder) => folder !== session.project.dir)
        .map((folder) => ({
          id: `recent:${folder}`,
          group: "Open recent",
          label: fileName(folder),
          detail: shortenHome(folder),
          run: () => projects.open(folder),
        })),
  });
}
