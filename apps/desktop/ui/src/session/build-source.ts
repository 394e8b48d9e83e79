import { settings } from "@/settings/store.svelte";
import type { Buffers } from "./buffers.svelte";
import type { BuildSource } from "./build/build-loop.svelte";
import type { Project } from "./project.svelte";

/** The open project as the build loop sees it. */
export function buildSourceOf(project: Project, buffers: Buffers): BuildSource {
  return {
    dir: project.dir,
    root: () => project.root,
    files: () => project.paths,
    readText: (path) => buffers.read(path),
    overlays: () =>
      buffers.all
        .filter((buffer) => buffer.dirty)
        .map(({ path, current }) => ({ path, contents: current })),
    bufferTexts: () => buffers.all.map((buffer) => buffer.current),
    isMissing: (path) => buffers.missing.includes(path),
    delay: () => settings.current.buildDelay,
    whileTyping: () => settings.current.buildWhileTyping,
  };
}
